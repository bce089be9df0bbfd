// The section readers of tDXFReader: HEADER, TABLES, BLOCKS, ENTITIES.
#include "readers/dxf/DXFReader.h"

#include <cmath>

// What FindSection and GetFirstEntityPoint put back after looking ahead.
struct tDXFReader::Mark
{
    // Where the file stands, which is already behind the current group; a group pushed back at
    // that moment is therefore kept by value in the group and pushBack fields.
    std::int64_t position = 0;
    std::int64_t lineNumber = 0;
    std::int64_t bytesRead = 0;
    std::int64_t groupCount = 0;
    // This field and groupCount, errorOffset and errorLine are saved here but not put back by
    // Restore; GetFirstEntityPoint copies them back itself.
    std::int32_t section = kDXFUnknown;
    bool pushBack = false;
    tDXFGroup group;
    std::int64_t errorOffset = -1;
    std::int64_t errorLine = 0;
};

tDXFReader::Mark tDXFReader::Remember() const
{
    Mark mark;
    mark.position = m_file.GetPosition();
    mark.lineNumber = m_lineNumber;
    mark.bytesRead = m_bytesRead;
    mark.groupCount = m_groupCount;
    mark.section = m_section;
    mark.pushBack = m_pushBack;
    mark.group = m_group;
    mark.errorOffset = m_errorOffset;
    mark.errorLine = m_errorLine;
    return mark;
}

// Puts back the place in the file, the counters tied to it and the current group with its
// push-back flag. These belong together: with the position alone, a pending group would be lost or
// a wrong one delivered. The section, the group count and the error place stay as the look-ahead
// left them.
void tDXFReader::Restore(const Mark& mark)
{
    (void)m_file.Seek(mark.position, plat::SeekFrom::Begin);
    m_lineNumber = mark.lineNumber;
    m_bytesRead = mark.bytesRead;
    m_pushBack = mark.pushBack;
    m_group = mark.group;
}

// True at a group with code 0 whose name is `keyword`.
bool tDXFReader::IsEndOf(std::int32_t keyword) const
{
    // The code has to be tested as well, because the same word can be a name elsewhere: LAYER
    // after code 2 names a table, LAYER after code 0 begins an entry.
    return m_group.code == 0 && m_group.keyword == keyword;
}

// The end of the drawing counts as the end of a section, so a loop over a section also stops where
// ENDSEC was left out.
bool tDXFReader::IsSectionEnd() const
{
    return IsEndOf(kDXFEndsec) || IsEndOf(kDXFEof);
}

// Sections come in the order HEADER, CLASSES, TABLES, BLOCKS, ENTITIES,
// OBJECTS. Meeting a later one than wanted (or the end of the drawing) means
// the wanted one is absent: the position goes back to where the search began,
// so that the sections behind are still found.
std::int32_t tDXFReader::FindSection(std::int32_t section)
{
    const Mark mark = Remember();
    for (;;) {
        std::int32_t status = ReadGroup();
        // The file stopped exactly where a group code would begin, so no group was cut short. That
        // is treated like a drawing that ended without the section; a bad code anywhere else
        // remains an error.
        if (status == kDXFStatusBadCode && m_cleanEnd) {
            status = kDXFStatusNoSection;
        }
        if (status == kDXFStatusOk && IsEndOf(kDXFEof)) {
            status = kDXFStatusNoSection;
        }
        if (status == kDXFStatusNoSection) {
            Restore(mark);
            return status;
        }
        // A group that failed to read is reported without going back, so the reader stays where
        // the failure happened.
        if (status != kDXFStatusOk) {
            return status;
        }
        // Everything that does not begin a section is passed over, including the contents of
        // earlier sections that are not wanted.
        if (!IsEndOf(kDXFSection)) {
            continue;
        }
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        if (m_group.code != 2) {
            PushBack();  // perhaps the next SECTION
            continue;
        }
        if (m_group.keyword == section) {
            m_section = section;
            return kDXFStatusOk;
        }
        // This is a comparison of keyword numbers, so the constants of the section names must
        // ascend in the order of the sections in the file. When TABLES is wanted, HEADER has a
        // smaller number and the search goes on, while BLOCKS has a larger one and ends it.
        if (m_group.keyword > section) {
            Restore(mark);
            // Drops a group that was pending when the search began. ReadBlocks, for instance,
            // leaves the end of its section pushed back, and a later search has no use for it.
            m_pushBack = false;
            return kDXFStatusNoSection;
        }
    }
}

// Reads x, y and z of a header point up to the next variable or the end of
// the section, which is pushed back.
std::int32_t tDXFReader::ReadHeaderPoint(tDXFPoint3& point)
{
    for (;;) {
        const std::int32_t status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        // The group that ends the point belongs to the loop in Read, which needs it to recognise
        // the next variable or the end of the section.
        if (m_group.code == 9 || IsSectionEnd()) {
            PushBack();
            return kDXFStatusOk;
        }
        // A group without a real value, such as a z that was skipped in flat mode, must not be
        // used. The coordinate then keeps what it held before: from 10 = 1.5 and 20 = 2.5 alone, x
        // and y are set and z is untouched.
        if (m_group.valueType != kDXFTypeReal) {
            continue;
        }
        if (m_group.code == 10) {
            point.x = m_group.real;
        } else if (m_group.code == 20) {
            point.y = m_group.real;
        } else if (m_group.code == 30) {
            point.z = m_group.real;
        }
    }
}

// Expects that the variable's own group 9 has already been read, since it stops at the next one.
// Called with that group still pushed back, it would return at once without moving on.
std::int32_t tDXFReader::PassOverVariable()
{
    for (;;) {
        const std::int32_t status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        if (m_group.code == 9 || IsSectionEnd()) {
            PushBack();
            return kDXFStatusOk;
        }
    }
}

void tDXFReader::OnHeaderVariable(const std::string& name, std::int32_t& status)
{
    (void)name;
    // An override may read the variable's values with ReadGroup, but when it meets the next group
    // 9 or the end of the section it has to push it back, or Read misses it. Values it leaves
    // unread do no harm, as Read passes over them.
    status = PassOverVariable();
}

// The order matters: the format must be known before a group can be read, and the keyword hash and
// the table of value types must exist before FindSection reads the first one.
std::int32_t tDXFReader::Read()
{
    std::int32_t status = DetectFormat();
    if (status != kDXFStatusOk) {
        return status;
    }
    BuildKeywordHash();
    BuildValueTypes();
    // Without a HEADER the extents, limits and point display values stay as they were, and
    // ReadBody can still look for the other sections.
    if (FindSection(kDXFHeader) != kDXFStatusOk) {
        return kDXFStatusOk;
    }
    for (;;) {
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        if (IsSectionEnd()) {
            return kDXFStatusOk;
        }
        // Values left over from the variable before are passed over here until the next group 9
        // with a readable name.
        if (m_group.code != 9 || m_group.valueType != kDXFTypeText) {
            continue;
        }
        switch (m_group.keyword) {
        case kDXFExtMin:
            // Returns with the next variable or the section end pushed back, so the loop continues
            // there without losing a group.
            status = ReadHeaderPoint(m_extMin);
            break;
        case kDXFExtMax:
            status = ReadHeaderPoint(m_extMax);
            break;
        case kDXFLimMin:
            status = ReadHeaderPoint(m_limMin);
            break;
        case kDXFLimMax:
            status = ReadHeaderPoint(m_limMax);
            break;
        case kDXFPdMode:
            status = ReadGroup();
            if (status == kDXFStatusOk && m_group.code == 70
                && m_group.valueType == kDXFTypeInt16) {
                // The value goes through the virtual setter rather than into the field, so a
                // derived class that overrides it learns of the header's value.
                SetPointDisplayMode(m_group.value16);
            }
            break;
        case kDXFPdSize:
            status = ReadGroup();
            if (status == kDXFStatusOk && m_group.code == 40 && m_group.valueType == kDXFTypeReal) {
                SetPointDisplaySize(m_group.real);
            }
            break;
        default: {
            // A copy is needed because the callback reads further groups, and each one replaces
            // m_group; a reference to its text would change under the callee.
            const std::string name = m_group.text;
            OnHeaderVariable(name, status);
            break;
        }
        }
        // Also catches a status set by OnHeaderVariable, which is how a derived class stops the
        // header.
        if (status != kDXFStatusOk) {
            return status;
        }
    }
}

// Read must have succeeded first, as it settles the format and builds the tables that ReadGroup
// relies on. The sections are taken in file order because FindSection searches forward from the
// current position.
std::int32_t tDXFReader::ReadBody()
{
    std::int32_t status = ReadTables();
    if (status != kDXFStatusOk && status != kDXFStatusNoSection) {
        return status;
    }
    status = ReadBlocks();
    if (status != kDXFStatusOk && status != kDXFStatusNoSection) {
        return status;
    }
    return ReadEntities();
}

// Hands the groups up to the next group with code 0 (pushed back) to the
// record. Groups whose value was skipped carry no value and are not offered.
template <typename Record>
std::int32_t tDXFReader::ReadRecordGroups(Record& record)
{
    for (;;) {
        const std::int32_t status = ReadGroup();
        // On failure the record is only partly filled; the callers test the status and do not hand
        // such a record to a callback.
        if (status != kDXFStatusOk) {
            return status;
        }
        if (m_group.code == 0) {
            PushBack();
            return kDXFStatusOk;
        }
        // The value types from text to 32-bit integer are tested as one range of numbers, so a new
        // type has to lie inside it to reach the records. The answer of SetGroup is dropped: a
        // code the record does not take is no error.
        if (m_group.valueType >= kDXFTypeText && m_group.valueType <= kDXFTypeInt32) {
            (void)record.SetGroup(m_group);
        }
    }
}

std::int32_t tDXFReader::ReadTables()
{
    std::int32_t status = FindSection(kDXFTables);
    if (status != kDXFStatusOk) {
        return status;
    }
    for (;;) {
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        // The section end is consumed here, and the search for BLOCKS starts behind it.
        if (IsSectionEnd()) {
            return kDXFStatusOk;
        }
        if (!IsEndOf(kDXFTable)) {
            continue;
        }
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        // A TABLE without a name is passed over. The group read in its place may itself be the
        // next TABLE or the section end, so the loop has to see it again.
        if (m_group.code != 2) {
            PushBack();
            continue;
        }
        // Each reader starts behind the table's name and must finish behind ENDTAB, or with the
        // section end pushed back, so that this loop finds the next TABLE.
        switch (m_group.keyword) {
        case kDXFVport:
            status = ReadVportTable();
            break;
        case kDXFAppid:
            status = ReadAppidTable();
            break;
        case kDXFDimstyle:
            status = ReadDimstyleTable();
            break;
        case kDXFLtype:
            status = ReadLtypeTable();
            break;
        case kDXFLayer:
            status = ReadLayerTable();
            break;
        case kDXFStyle:
            status = ReadStyleTable();
            break;
        case kDXFUcs:
            status = ReadUcsTable();
            break;
        case kDXFView:
            status = ReadViewTable();
            break;
        case kDXFDwgmgr:
            status = ReadDwgmgrTable();
            break;
        case kDXFBlockRecord:
            status = ReadBlockRecordTable();
            break;
        default:
            // An unknown table ends the whole read with an error, unlike an unknown entity, which
            // is passed over.
            return Fail(kDXFStatusUnknownTable);
        }
        if (status != kDXFStatusOk) {
            return status;
        }
    }
}

// The loop of every table: up to ENDTAB; the end of the section or of the
// drawing is pushed back for the section's loop. `onGroup` handles each
// other group and answers a status.
template <typename OnGroup>
std::int32_t tDXFReader::ReadTableGroups(OnGroup&& onGroup)
{
    for (;;) {
        std::int32_t status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        if (IsEndOf(kDXFEndtab)) {
            return kDXFStatusOk;
        }
        if (IsSectionEnd()) {
            PushBack();
            return kDXFStatusOk;
        }
        // The handler may read on by itself, but it must push back the group with code 0 that
        // stops it. That group may be ENDTAB, and without it the loop would run on into the next
        // table.
        status = onGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
    }
}

template <typename Record, typename OnHeader, typename OnRecord>
std::int32_t tDXFReader::ReadRecordTable(std::int32_t headerCode,
                                         std::int32_t keyword,
                                         OnHeader&& onHeader,
                                         OnRecord&& onRecord)
{
    return ReadTableGroups([&] {
        // This sees the table's own header group and not those of the entries, because
        // ReadRecordGroups consumes the latter. In a LAYER table with 70 = 3 before the first
        // entry, onHeader gets 3, while a 70 inside an entry goes to its record.
        if (m_group.code == headerCode && m_group.valueType == kDXFTypeInt16) {
            onHeader(m_group.value16);
            return kDXFStatusOk;
        }
        // Other groups between the entries are passed over without an error.
        if (!IsEndOf(keyword)) {
            return kDXFStatusOk;
        }
        // A fresh record for each entry keeps values of the previous one from showing through
        // where a group is absent.
        Record record;
        const std::int32_t status = ReadRecordGroups(record);
        if (status == kDXFStatusOk) {
            onRecord(record);
        }
        return status;
    });
}

std::int32_t tDXFReader::ReadVportTable()
{
    // Accepts every group and does nothing with it, so the table is read through to its end. The
    // other readers of this form do the same; a derived class overrides the ones whose contents it
    // wants.
    return ReadTableGroups([] { return kDXFStatusOk; });
}

std::int32_t tDXFReader::ReadAppidTable()
{
    return ReadTableGroups([] { return kDXFStatusOk; });
}

std::int32_t tDXFReader::ReadDimstyleTable()
{
    return ReadTableGroups([] { return kDXFStatusOk; });
}

std::int32_t tDXFReader::ReadViewTable()
{
    return ReadTableGroups([] { return kDXFStatusOk; });
}

std::int32_t tDXFReader::ReadDwgmgrTable()
{
    return ReadTableGroups([] { return kDXFStatusOk; });
}

std::int32_t tDXFReader::ReadBlockRecordTable()
{
    return ReadTableGroups([] { return kDXFStatusOk; });
}

// An entry's groups, then the dashes (group 49) up to the next group with
// code 0.
std::int32_t tDXFReader::ReadLtypeTable()
{
    return ReadTableGroups([this] {
        if (m_group.code == 70 && m_group.valueType == kDXFTypeInt16) {
            OnLtypeTableCount(m_group.value16);
            return kDXFStatusOk;
        }
        if (!IsEndOf(kDXFLtype)) {
            return kDXFStatusOk;
        }
        tDXFLtype ltype;
        for (;;) {
            const std::int32_t status = ReadGroup();
            if (status != kDXFStatusOk) {
                return status;
            }
            // The first dash ends the entry's own data. A line type without dashes stops at the
            // next code 0 instead.
            if (m_group.code == 0 || m_group.code == 49) {
                break;
            }
            if (m_group.valueType >= kDXFTypeText && m_group.valueType <= kDXFTypeInt32) {
                (void)ltype.SetGroup(m_group);
            }
        }
        // Called before the first dash, so the receiver has the line type's data when the dashes
        // arrive. The same object is then passed with each dash, and what a callback stores in it
        // stays available until the last one.
        OnLtype(ltype);
        // The group that stopped the first loop is read again by the second, otherwise the first
        // dash would be lost. If it has code 0, the second loop just pushes it back for the
        // table's loop.
        PushBack();
        for (;;) {
            const std::int32_t status = ReadGroup();
            if (status != kDXFStatusOk) {
                return status;
            }
            if (m_group.code == 0) {
                PushBack();
                return kDXFStatusOk;
            }
            if (m_group.code == 49 && m_group.valueType == kDXFTypeReal) {
                // The sign tells drawn from blank: 0.5 arrives as 0.5 and true, -0.25 as 0.25 and
                // false. A length of 0 arrives as 0 and false.
                OnLtypeDash(ltype, std::fabs(m_group.real), m_group.real > 0);
            }
        }
    });
}

std::int32_t tDXFReader::ReadLayerTable()
{
    return ReadRecordTable<tDXFLayer>(
        70, kDXFLayer, [this](auto value) { OnLayerTableCount(value); },
        [this](tDXFLayer& record) { OnLayer(record); });
}

std::int32_t tDXFReader::ReadStyleTable()
{
    // The group reported for this table is 71, not 70 as in the layer and UCS tables; a 70 in its
    // header is passed over.
    return ReadRecordTable<tDXFStyle>(
        71, kDXFStyle, [this](auto value) { OnStyleTableFlag(value); },
        [this](tDXFStyle& record) { OnStyle(record); });
}

std::int32_t tDXFReader::ReadUcsTable()
{
    return ReadRecordTable<tDXFUcs>(
        70, kDXFUcs, [this](auto value) { OnUcsTableCount(value); },
        [this](tDXFUcs& record) { OnUcs(record); });
}

std::int32_t tDXFReader::ReadBlocks()
{
    std::int32_t status = FindSection(kDXFBlocks);
    if (status != kDXFStatusOk) {
        return status;
    }
    for (;;) {
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        if (IsSectionEnd()) {
            break;
        }
        // Groups outside a block, among them ENDBLK and its own data, fall through to the next
        // round.
        if (IsEndOf(kDXFBlock)) {
            status = ReadBlock();
            if (status != kDXFStatusOk) {
                return status;
            }
        }
    }
    // The next search has to meet the end again: an ENDSEC is simply passed over, but an EOF tells
    // it that no further section follows.
    PushBack();
    return kDXFStatusOk;
}

// Reads the block's own groups first and reports the block before its contents, so the entity
// callbacks that follow belong to the block last begun.
std::int32_t tDXFReader::ReadBlock()
{
    std::int32_t status = kDXFStatusOk;
    if (m_recordMode == kRecordFlat) {
        tDXFBlock2D block;
        status = ReadRecordGroups(block);
        if (status == kDXFStatusOk) {
            OnBlockBegin2D(block);
        }
    } else {
        tDXFBlock3D block;
        status = ReadRecordGroups(block);
        if (status == kDXFStatusOk) {
            OnBlockBegin3D(block);
        }
    }
    if (status != kDXFStatusOk) {
        return status;
    }
    for (;;) {
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        // Groups of an entity for which no record was built end up here and are dropped.
        if (m_group.code != 0) {
            continue;
        }
        // The section end is tested too, so that a block without ENDBLK does not swallow what
        // follows the section.
        if (IsEndOf(kDXFEndblk) || IsSectionEnd()) {
            break;
        }
        bool handled = false;
        // The keyword is passed by value because reading the entity replaces m_group. The block
        // callbacks take no status, so they cannot stop the read as most callbacks of ENTITIES
        // can.
        status = ReadEntity(m_group.keyword, true, handled);
        if (status != kDXFStatusOk) {
            return status;
        }
    }
    PushBack();  // ENDBLK goes back to the section's loop
    return kDXFStatusOk;
}

std::int32_t tDXFReader::ReadEntities()
{
    std::int32_t status = FindSection(kDXFEntities);
    if (status != kDXFStatusOk) {
        return status;
    }
    for (;;) {
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return status;
        }
        if (m_group.code != 0) {
            continue;
        }
        if (IsSectionEnd()) {
            return kDXFStatusOk;
        }
        bool handled = false;
        // A status set by an entity's callback comes back here and ends the section like a read
        // error.
        status = ReadEntity(m_group.keyword, false, handled);
        if (status != kDXFStatusOk) {
            return status;
        }
    }
}

// Builds the record of one entity, reads its groups and calls the callback
// of the dispatch table; names the table leaves out are passed over (their
// groups are then skipped by the caller's loop). `handled` says whether a
// record was built.
std::int32_t tDXFReader::ReadEntity(std::int32_t keyword, bool inBlock, bool& handled)
{
    const bool flat = m_recordMode == kRecordFlat;
    handled = true;
    std::int32_t status = kDXFStatusOk;
    // Fills the record and leaves the result in the shared status; the callback runs only when it
    // answers true, after all groups of the entity have been read.
    const auto read = [this, &status](auto& record) {
        status = ReadRecordGroups(record);
        return status == kDXFStatusOk;
    };
    switch (keyword) {
    case kDXFPoint: {
        tDXFPointEntity r;
        if (read(r)) {
            // The callback for ENTITIES receives the status that is returned below, so setting it
            // stops the read.
            inBlock ? OnBlockPoint(r) : OnPoint(r, status);
        }
        return status;
    }
    case kDXFTrace: {
        tDXFTrace r;
        if (read(r)) {
            inBlock ? OnBlockTrace(r) : OnTrace(r, status);
        }
        return status;
    }
    case kDXFSolid: {
        tDXFSolid r;
        if (read(r)) {
            inBlock ? OnBlockSolid(r) : OnSolid(r, status);
        }
        return status;
    }
    case kDXF3DFace:
        // This entity and SHAPE have no flat record. In flat mode they leave the switch with
        // handled false, and the caller's loop passes over their groups.
        if (!flat) {
            tDXF3DFace r;
            if (read(r)) {
                inBlock ? OnBlock3DFace(r) : On3DFace(r, status);
            }
            return status;
        }
        break;
    case kDXFShape:
        if (!flat) {
            tDXFShape r;
            if (read(r)) {
                inBlock ? OnBlockShape(r) : OnShape(r, status);
            }
            return status;
        }
        break;
    case kDXFText: {
        tDXFText r;
        if (read(r)) {
            inBlock ? OnBlockText(r) : OnText(r, status);
        }
        return status;
    }
    case kDXFMText: {
        tDXFMText r;
        if (read(r)) {
            inBlock ? OnBlockText(r) : OnText(r, status);
        }
        return status;
    }
    case kDXFAttdef:
        // Attribute definitions are taken inside blocks and attributes outside them, both in full
        // mode only; in the other place either one is passed over.
        if (!flat && inBlock) {
            tDXFAttdef r;
            if (read(r)) {
                OnBlockAttdef(r);
            }
            return status;
        }
        break;
    case kDXFAttrib:
        if (!flat && !inBlock) {
            tDXFAttrib r;
            if (read(r)) {
                OnAttrib(r);
            }
            return status;
        }
        break;
    case kDXFLwPolyline: {
        tDXFLwPolyline r;
        if (read(r)) {
            inBlock ? OnBlockLwPolyline(r) : OnLwPolyline(r, status);
        }
        return status;
    }
    default:
        return ReadFlatOr3DEntity(keyword, inBlock, handled);
    }
    // Reached by the cases that broke out of the switch without building a record; nothing has
    // been read, so the caller continues with the entity's first group.
    handled = false;
    return kDXFStatusOk;
}

// The entities whose record has a flat and a three-dimensional form.
std::int32_t tDXFReader::ReadFlatOr3DEntity(std::int32_t keyword, bool inBlock, bool& handled)
{
    const bool flat = m_recordMode == kRecordFlat;
    handled = true;
    std::int32_t status = kDXFStatusOk;
    const auto read = [this, &status](auto& record) {
        status = ReadRecordGroups(record);
        return status == kDXFStatusOk;
    };
    switch (keyword) {
    case kDXFLine:
        if (flat) {
            tDXFLine2D r;
            if (read(r)) {
                inBlock ? OnBlockLine2D(r) : OnLine2D(r, status);
            }
        } else {
            tDXFLine3D r;
            if (read(r)) {
                inBlock ? OnBlockLine3D(r) : OnLine3D(r, status);
            }
        }
        return status;
    case kDXFArc:
        if (flat) {
            tDXFArc2D r;
            if (read(r)) {
                inBlock ? OnBlockArc2D(r) : OnArc2D(r, status);
            }
        } else {
            tDXFArc3D r;
            if (read(r)) {
                inBlock ? OnBlockArc3D(r) : OnArc3D(r, status);
            }
        }
        return status;
    case kDXFCircle:
        if (flat) {
            tDXFCircle2D r;
            if (read(r)) {
                inBlock ? OnBlockCircle2D(r) : OnCircle2D(r, status);
            }
        } else {
            tDXFCircle3D r;
            if (read(r)) {
                inBlock ? OnBlockCircle3D(r) : OnCircle3D(r, status);
            }
        }
        return status;
    case kDXFInsert:
        if (flat) {
            tDXFInsert2D r;
            if (read(r)) {
                // The type of the record picks the overload of OnBlockInsert, while the callbacks
                // for ENTITIES have separate names.
                inBlock ? OnBlockInsert(r) : OnInsert2D(r, status);
            }
        } else {
            tDXFInsert3D r;
            if (read(r)) {
                inBlock ? OnBlockInsert(r) : OnInsert3D(r, status);
            }
        }
        return status;
    case kDXFPolyline:
        if (flat) {
            tDXFPolyline2D r;
            if (read(r)) {
                // Polylines and vertices have no status in their callbacks, so an importer that
                // wants to stop there can do so at the sequence end, whose callback has one.
                inBlock ? OnBlockPolyline2D(r) : OnPolyline2D(r);
            }
        } else {
            tDXFPolyline3D r;
            if (read(r)) {
                inBlock ? OnBlockPolyline3D(r) : OnPolyline3D(r);
            }
        }
        return status;
    case kDXFVertex:
        if (flat) {
            tDXFVertex2D r;
            if (read(r)) {
                inBlock ? OnBlockVertex2D(r) : OnVertex2D(r);
            }
        } else {
            tDXFVertex3D r;
            if (read(r)) {
                inBlock ? OnBlockVertex3D(r) : OnVertex3D(r);
            }
        }
        return status;
    case kDXFSeqEnd:
        if (flat) {
            tDXFSeqEnd2D r;
            if (read(r)) {
                inBlock ? OnBlockSeqEnd2D(r) : OnSeqEnd2D(r, status);
            }
        } else {
            tDXFSeqEnd3D r;
            if (read(r)) {
                inBlock ? OnBlockSeqEnd3D(r) : OnSeqEnd3D(r, status);
            }
        }
        return status;
    default:
        break;
    }
    handled = false;
    return kDXFStatusOk;
}

// Looks ahead from the current position, so it needs the tables built by Read and finds nothing
// once the reading has passed ENTITIES.
void tDXFReader::GetFirstEntityPoint(tDXFPoint3& point)
{
    const Mark mark = Remember();
    tDXFPoint3 found;
    if (FindSection(kDXFEntities) == kDXFStatusOk) {
        bool done = false;
        const auto take = [&](double x, double y) {
            found.x = x;
            found.y = y;
            done = true;
        };
        // Testing done first keeps the loop from reading another group after a point was found. A
        // failed read also ends the loop and leaves the point at 0.
        while (!done && ReadGroup() == kDXFStatusOk) {
            if (m_group.code != 0) {
                continue;
            }
            if (IsSectionEnd()) {
                break;
            }
            std::int32_t status = kDXFStatusOk;
            switch (m_group.keyword) {
            case kDXFPoint: {
                tDXFPointEntity r;
                status = ReadRecordGroups(r);
                take(r.point.x, r.point.y);
                break;
            }
            case kDXFLine: {
                // The flat records serve here whatever the record mode is, as x and y are all that
                // is wanted.
                tDXFLine2D r;
                status = ReadRecordGroups(r);
                take(r.start.x, r.start.y);
                break;
            }
            case kDXFArc: {
                tDXFArc2D r;
                status = ReadRecordGroups(r);
                take(r.centre.x, r.centre.y);
                break;
            }
            case kDXFCircle: {
                tDXFCircle2D r;
                status = ReadRecordGroups(r);
                take(r.centre.x, r.centre.y);
                break;
            }
            case kDXFTrace:
            case kDXFSolid: {
                tDXFFourCorner r;
                status = ReadRecordGroups(r);
                take(r.corners[0].x, r.corners[0].y);
                break;
            }
            case kDXFInsert: {
                tDXFInsert2D r;
                status = ReadRecordGroups(r);
                take(r.point.x, r.point.y);
                break;
            }
            case kDXFText: {
                tDXFText r;
                status = ReadRecordGroups(r);
                take(r.insertionPoint.x, r.insertionPoint.y);
                break;
            }
            // POLYLINE itself gives no point and falls to the default, so a drawing that begins
            // with one yields its first vertex.
            case kDXFVertex: {
                tDXFVertex2D r;
                status = ReadRecordGroups(r);
                take(r.x, r.y);
                break;
            }
            default:
                break;
            }
            if (status != kDXFStatusOk) {
                // The point was already taken from a record that may be incomplete, so it is
                // cleared again.
                found = tDXFPoint3();
                break;
            }
        }
    }
    Restore(mark);
    // FindSection has set the section to ENTITIES, and the look-ahead may have counted groups and
    // noted an error; Restore leaves these fields alone, so they are put back here.
    m_section = mark.section;
    m_groupCount = mark.groupCount;
    m_errorOffset = mark.errorOffset;
    m_errorLine = mark.errorLine;
    m_hashSwitch = false;
    found.z = 0.0;
    // The result is written through the virtual CopyPoint, so an override can adapt it, and the
    // caller's point is set even when nothing was found.
    CopyPoint(point, found);
}
