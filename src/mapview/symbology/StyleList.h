#pragma once

#include "mapview/symbology/NamedFeature.h"

#include <cstddef>
#include <memory>
#include <vector>

/// An ordered list of named styles that owns them: what the feature style
/// library, the symbology map and the style dialogs hand each other.
class tStyleList
{
public:
    tStyleList() = default;
    virtual ~tStyleList();

    tStyleList(const tStyleList&) = delete;
    tStyleList& operator=(const tStyleList&) = delete;

    [[nodiscard]] std::size_t GetCount() const { return m_styles.size(); }
    [[nodiscard]] bool IsEmpty() const { return m_styles.empty(); }
    [[nodiscard]] tNamedFeature* GetAt(std::size_t index) const { return m_styles[index].get(); }

    /// Appends; the list takes the style.
    void PushBack(std::unique_ptr<tNamedFeature> style);
    /// Deletes the style at the index and closes the gap; an index at or past
    /// the end does nothing.
    void RemoveAt(std::size_t index);
    /// Deletes every style.
    virtual void Clear();
    /// Becomes a list of clones of the other list's styles, in order.
    void Assign(const tStyleList& other);
    /// Appends clones of the styles in use to the destination, in order.
    void CopyInUse(tStyleList& destination) const;
    /// Each style in use of the source, in order, replaces (as a clone) the
    /// last style of this list that is the same style; one without a
    /// counterpart is left out.
    void ReplaceInUse(const tStyleList& source);
    /// When this list holds the same style as `style`, the last such one
    /// takes its place: `style` is deleted, `adopted` points at the list's
    /// style and the answer is true. Otherwise nothing changes.
    [[nodiscard]] bool AdoptExisting(std::unique_ptr<tNamedFeature>& style,
                                     tNamedFeature*& adopted) const;
    /// Same length, and at every position the same style with the same
    /// visibility and equal line or point fields.
    [[nodiscard]] bool Equals(const tStyleList& other) const;

private:
    /// The index of the last style that is the same style, or -1.
    [[nodiscard]] std::ptrdiff_t FindLastSame(const tNamedFeature& style) const;

    std::vector<std::unique_ptr<tNamedFeature>> m_styles;
};
