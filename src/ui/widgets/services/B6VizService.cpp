/*
 * Advances one shared clock by a fixed step per timer tick and passes it to the registered clients
 * that are active.
 */
#include "ui/widgets/services/B6VizService.h"

#include <algorithm>

namespace bt6::ui::viz {

B6VizService::~B6VizService()
{
    stopTimer();
}

void B6VizService::addClient(Client* client)
{
    if (client != nullptr && !isRegistered(client))
        clients.push_back(client);
}

void B6VizService::removeClient(Client* client)
{
    std::erase(clients, client);
}

void B6VizService::timerCallback()
{
    if (gate && !gate())
        return;

    clockSeconds += tickIntervalMs / 1000.0;
    // Iterates over a copy, since a tick may change the list; the second check skips clients
    // removed meanwhile, whose pointers may dangle.
    for (auto* client : std::vector(clients))
        if (isRegistered(client) && client->vizActive())
            client->vizTick(clockSeconds);
}

bool B6VizService::isRegistered(const Client* client) const
{
    return std::ranges::find(clients, client) != clients.end();
}

} // namespace bt6::ui::viz
