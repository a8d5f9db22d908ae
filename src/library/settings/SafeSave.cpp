#include "library/settings/SafeSave.h"

#include "library/settings/PlainXml.h"
#include "platform/FileReplace.h"

namespace bt6::lib {
namespace {

/// As JUCE's reader expects it: a value that is XML itself is kept as an element, any other as an attribute. JUCE's
/// parser only sees what is plainly XML.
juce::XmlElement documentOf(juce::PropertySet& values)
{
    const auto& all = values.getAllProperties();
    juce::XmlElement document("PROPERTIES");
    for (int i = 0; i < all.size(); ++i) {
        auto* entry = document.createNewChildElement("VALUE");
        entry->setAttribute("name", all.getAllKeys()[i]);
        const auto& value = all.getAllValues()[i];
        auto element =
            value.trimStart().startsWithChar('<') && isPlainXml(value.toStdString()) ? juce::parseXML(value) : nullptr;
        if (element != nullptr)
            entry->addChildElement(element.release());
        else
            entry->setAttribute("val", value);
    }
    return document;
}

} // namespace

bool saveSafely(juce::PropertiesFile& file)
{
    const auto target = file.getFile();
    const auto text = documentOf(file).toString().toStdString();
    if (!target.getParentDirectory().createDirectory())
        return false;
    if (!fs::replaceContent(target.getFullPathName().toStdString(),
                            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
        return false;
    file.setNeedsToBeSaved(false);
    return true;
}

} // namespace bt6::lib
