/*
 * Recognises a marker text that names a source file, keeps the bare file name, and streams it as a
 * fixed-width field. FromMarker strips the markers and folders, then leaves the length check to
 * SetName. Read and Write share one field size, so they stay in step.
 */
#include "data/entries/SourceFileEntry.h"

#include "core/messages/ResString.h"
#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"

namespace {

constexpr std::string_view kMarker = "***";
constexpr int kMessageSourceFile = 8042;

}  // namespace

std::unique_ptr<tSourceFileEntry> tSourceFileEntry::FromMarker(std::string_view text)
{
    if (!text.starts_with(kMarker)) {
        return nullptr;
    }
    const std::string_view rest = text.substr(kMarker.size());
    // The closing marker must be the first one found and also end the text: "***a.raw***" leaves
    // "a.raw***", where it is found at 5 = 8 - 3. The size test comes first because with 2 bytes
    // left, 2 - 3 would wrap to npos, the very value find returns for no match.
    if (rest.size() < kMarker.size() || rest.find(kMarker) != rest.size() - kMarker.size()) {
        return nullptr;
    }
    std::string_view name = rest.substr(0, rest.size() - kMarker.size());
    // Names in the files come from Windows: either separator ends a folder.
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    auto entry = std::make_unique<tSourceFileEntry>();
    if (!entry->SetName(name)) {
        return nullptr;
    }
    return entry;
}

std::unique_ptr<tStoreEntry> tSourceFileEntry::Clone() const
{
    return std::make_unique<tSourceFileEntry>(*this);
}

bool tSourceFileEntry::SetName(std::string_view name)
{
    if (name.size() > kMaxNameLength) {
        return false;
    }
    m_name = name;
    return true;
}

QString tSourceFileEntry::GetDisplayText() const
{
    if (m_name.empty()) {
        return {};
    }
    return LoadResString(kMessageSourceFile)
        .arg(QString::fromLatin1(m_name.data(), static_cast<qsizetype>(m_name.size())));
}

tFileStatus tSourceFileEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_name = in.TextField(kTextFieldSize);
    return in.GetStatus();
}

tFileStatus tSourceFileEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.TextField(m_name, kTextFieldSize);
    return out.GetStatus();
}
