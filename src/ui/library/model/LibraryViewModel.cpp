#include "ui/library/model/LibraryViewModel.h"

namespace bt6::ui::library {

LibraryViewModel::~LibraryViewModel()
{
    if (peer != nullptr && peer->peer == this)
        peer->peer = nullptr;
}

} // namespace bt6::ui::library
