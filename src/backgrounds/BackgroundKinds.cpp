/*
 * Answers questions about a kind number from one table of rows that is built once and then only
 * read. The family tests, the name and the work count all go through Find, a linear search by
 * stored number, so a number without a row still gets a defined answer: no family, an empty name,
 * and treatment as a file.
 */
#include "backgrounds/BackgroundKinds.h"

#include "backgrounds/BackgroundEntry.h"

#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>

namespace {

/// The registered rows, with the kinds that do not load: made on first use,
/// from the formats' list, so that no registration depends on the order in
/// which static objects start.
const background_kind::tRegistry& Registered()
{
    static const background_kind::tRegistry registry = [] {
        background_kind::tRegistry made;
        background_kind::RegisterFormats(made);
        // This row and the next keep every default but the number: no family, no name, no load
        // function, and isFile left true.
        made.Add({.stored = background_kind::kUnknown});
        made.Add({.stored = background_kind::kUnreadable});
        return made;
    }();
    return registry;
}

bool InFamily(int kind, background_kind::tFamily family)
{
    const background_kind::tDescriptor* row = background_kind::Find(kind);
    return row != nullptr && row->family == family;
}

}  // namespace

std::optional<std::int64_t> background_kind::FileWork(const CBackgroundEntry& entry)
{
    const QFileInfo info(entry.GetLoadedFileName());
    // False for an empty name and for a folder as well as for a missing file. An existing file of
    // zero bytes passes and answers 0, which is not the same as none.
    if (!info.isFile()) {
        return std::nullopt;
    }
    return info.size();
}

std::optional<std::int64_t> background_kind::OneUnitOfWork(const CBackgroundEntry& /*entry*/)
{
    return 1;
}

void background_kind::tRegistry::Add(const tDescriptor& row)
{
    const bool taken = std::any_of(m_rows.begin(), m_rows.end(), [&row](const tDescriptor& each) {
        return each.stored == row.stored;
    });
    if (taken) {
        qFatal("Background kind %d is registered twice", row.stored);
    }
    m_rows.push_back(row);
}

const background_kind::tDescriptor* background_kind::Find(int kind)
{
    const std::vector<tDescriptor>& rows = Registered().Rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [kind](const tDescriptor& each) { return each.stored == kind; });
    // Points into the static table, which does not change once it is built, so the pointer stays
    // good after the call.
    return row != rows.end() ? &*row : nullptr;
}

bool background_kind::IsDataFileKind(int kind)
{
    return InFamily(kind, tFamily::kDataFile);
}

bool background_kind::IsBackdropKind(int kind)
{
    return InFamily(kind, tFamily::kBackdrop);
}

bool background_kind::IsRasterKind(int kind)
{
    return InFamily(kind, tFamily::kRaster);
}

bool background_kind::IsVectorKind(int kind)
{
    return InFamily(kind, tFamily::kDataFile) || InFamily(kind, tFamily::kDrawing);
}

bool background_kind::IsFileKind(int kind)
{
    const tDescriptor* row = Find(kind);
    return row == nullptr || row->isFile;
}

QString background_kind::KindName(int kind)
{
    const tDescriptor* row = Find(kind);
    return row != nullptr ? QString::fromLatin1(row->name) : QString();
}

std::optional<std::int64_t> background_kind::WorkOf(const CBackgroundEntry& entry)
{
    const tDescriptor* row = Find(entry.kind);
    // A row whose work function is null falls back to the file's size too.
    return row != nullptr && row->work != nullptr ? row->work(entry) : FileWork(entry);
}
