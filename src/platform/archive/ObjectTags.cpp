/*
 * Writes and reads the tags before object records, keeping the class numbering of both directions
 * in step. Each successful call advances m_next once for the object, and once more before that
 * when the class is new.
 */
#include "platform/archive/ObjectTags.h"

namespace plat {

bool ObjectTags::WriteTag(const QByteArray& className, std::uint16_t schema)
{
    const auto found = m_written.find(className);
    if (found != m_written.end()) {
        m_archive.WriteUInt16(static_cast<std::uint16_t>(kClassTag | found->second));
    } else {
        // The index limit keeps 0x8000 plus the index at 0xFFFE or less, apart from the new-class
        // tag 0xFFFF.
        if (m_next > kMaxClassIndex || className.size() > kMaxNameLength) {
            return false;
        }
        m_archive.WriteUInt16(kNewClassTag);
        m_archive.WriteUInt16(schema);
        m_archive.WriteUInt16(static_cast<std::uint16_t>(className.size()));
        m_archive.WriteBytes(className);
        m_written.emplace(className, m_next++);
    }
    ++m_next;
    return true;
}

std::optional<ObjectTags::Class> ObjectTags::ReadTag()
{
    const std::uint16_t tag = m_archive.ReadUInt16();
    if (m_archive.Failed()) {
        return std::nullopt;
    }
    std::optional<Class> found;
    if (tag == kNewClassTag) {
        Class read;
        read.schema = m_archive.ReadUInt16();
        const std::uint16_t length = m_archive.ReadUInt16();
        if (!m_archive.Failed() && length > 0 && length <= kMaxNameLength) {
            read.name = m_archive.ReadBytes(length);
        }
        if (!read.name.isEmpty() && !m_archive.Failed()) {
            m_read.emplace(m_next++, read);
            found = read;
        }
    } else if ((tag & kClassTag) != 0) {
        // Object numbers are not in m_read: after a first record (class 1, object 2), tag 0x8001
        // is found but 0x8002 fails.
        const auto known = m_read.find(tag & ~kClassTag);
        if (known != m_read.end()) {
            found = known->second;
        }
    }
    if (!found) {
        m_archive.Fail();
        return std::nullopt;
    }
    ++m_next;
    return found;
}

}  // namespace plat
