#pragma once

#include "platform/archive/Archive.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plat {

/// The tags in front of the object records of the framework's archive: the
/// first record of a class starts with 0xFFFF, the class's schema, the length
/// of its name and the name; every later record of that class with 0x8000
/// plus the class's index. One counter numbers classes and objects from 1 in
/// the order they are met: a class takes the next number when its name is
/// written, then every object the next (the first class is 1, its first
/// object 2, the next object 3, a second class 4).
///
/// Only records of whole objects are read: a null object (tag 0), a
/// reference back to an object read before (tags below 0x7FFF) and the long
/// form of a tag (0x7FFF) are read errors, as is a class index that names no
/// class. The archive is then failed.
class ObjectTags
{
public:
    /// The class of a record read.
    struct Class
    {
        QByteArray name;
        std::uint16_t schema = 0;
    };

    /// Longest class name read.
    static constexpr std::uint16_t kMaxNameLength = 63;
    /// Highest class index a short tag holds.
    static constexpr std::uint32_t kMaxClassIndex = 0x7FFE;

    explicit ObjectTags(Archive& archive)
        : m_archive(archive)
    {}

    /// Storing: the tag of a record of the class. False, with nothing
    /// written, when the class's index no longer fits in a tag or its name
    /// is longer than a reader takes.
    [[nodiscard]] bool WriteTag(const QByteArray& className, std::uint16_t schema);

    /// Loading: the class of the next record; nothing, with the archive
    /// failed, for a tag that is not a whole object of a known class.
    [[nodiscard]] std::optional<Class> ReadTag();

private:
    static constexpr std::uint16_t kNewClassTag = 0xFFFF;
    static constexpr std::uint16_t kClassTag = 0x8000;

    Archive& m_archive;
    std::uint32_t m_next = 1;
    std::map<QByteArray, std::uint32_t> m_written;  // storing: class index by name
    std::map<std::uint32_t, Class> m_read;          // loading: class by index
};

}  // namespace plat
