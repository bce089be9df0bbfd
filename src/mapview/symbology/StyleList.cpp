/*
 * Keeps an ordered list of owned styles and moves styles between lists by cloning, so two lists
 * never share an object. Replacing and adopting both rest on FindLastSame, which searches from the
 * back and so lets the latest of several matching styles win. Equality is stricter than that
 * match, since it also compares visibility and the line or point fields.
 */
#include "mapview/symbology/StyleList.h"

#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"

#include <iterator>

tStyleList::~tStyleList() = default;

void tStyleList::PushBack(std::unique_ptr<tNamedFeature> style)
{
    // The style must not be null: searching, copying and comparing dereference each element
    // without a test.
    m_styles.push_back(std::move(style));
}

void tStyleList::RemoveAt(std::size_t index)
{
    if (index >= m_styles.size()) {
        return;
    }
    m_styles.erase(m_styles.begin() + static_cast<std::ptrdiff_t>(index));
}

void tStyleList::Clear()
{
    m_styles.clear();
}

void tStyleList::Assign(const tStyleList& other)
{
    // Without this test, Clear would destroy the styles about to be cloned.
    if (&other == this) {
        return;
    }
    Clear();
    for (const auto& style : other.m_styles) {
        m_styles.push_back(style->Clone());
    }
}

void tStyleList::CopyInUse(tStyleList& destination) const
{
    // Clones first: the destination may be this list.
    std::vector<std::unique_ptr<tNamedFeature>> clones;
    for (const auto& style : m_styles) {
        if (style->GetInUse() != 0) {
            clones.push_back(style->Clone());
        }
    }
    // Appending inside the first loop could reallocate the vector being iterated when the
    // destination is this list.
    for (auto& clone : clones) {
        destination.PushBack(std::move(clone));
    }
}

void tStyleList::ReplaceInUse(const tStyleList& source)
{
    if (&source == this) {
        return;
    }
    for (const auto& style : source.m_styles) {
        if (style->GetInUse() == 0) {
            continue;
        }
        // The search sees the list as already changed, so a later source style can replace a clone
        // placed earlier in this loop.
        const std::ptrdiff_t found = FindLastSame(*style);
        if (found >= 0) {
            // The old style is destroyed here, so pointers obtained from GetAt or AdoptExisting
            // for this position become invalid.
            m_styles[static_cast<std::size_t>(found)] = style->Clone();
        }
    }
}

bool tStyleList::AdoptExisting(std::unique_ptr<tNamedFeature>& style, tNamedFeature*& adopted) const
{
    if (!style) {
        return false;
    }
    const std::ptrdiff_t found = FindLastSame(*style);
    if (found < 0) {
        return false;
    }
    // The search must come before this, as it reads the style. The adopted pointer stays owned by
    // the list.
    style.reset();
    adopted = m_styles[static_cast<std::size_t>(found)].get();
    return true;
}

bool tStyleList::Equals(const tStyleList& other) const
{
    if (m_styles.size() != other.m_styles.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_styles.size(); ++i) {
        const tNamedFeature& mine = *m_styles[i];
        const tNamedFeature& theirs = *other.m_styles[i];
        if (!mine.IsSameStyle(theirs) || mine.GetVisible() != theirs.GetVisible()) {
            return false;
        }
        const auto* const line =
            dynamic_cast<const tNamedLinearFeature*>(mine.QueryType(tNamedLinearFeature::kTypeId));
        const auto* const otherLine = dynamic_cast<const tNamedLinearFeature*>(
            theirs.QueryType(tNamedLinearFeature::kTypeId));
        // The fields are compared only when both styles are of the line type; the point test below
        // works the same way.
        if (line != nullptr && otherLine != nullptr && !line->IsEqual(*otherLine)) {
            return false;
        }
        const auto* const point =
            dynamic_cast<const tNamedPointFeature*>(mine.QueryType(tNamedPointFeature::kTypeId));
        const auto* const otherPoint =
            dynamic_cast<const tNamedPointFeature*>(theirs.QueryType(tNamedPointFeature::kTypeId));
        if (point != nullptr && otherPoint != nullptr && !point->IsEqual(*otherPoint)) {
            return false;
        }
    }
    return true;
}

std::ptrdiff_t tStyleList::FindLastSame(const tNamedFeature& style) const
{
    for (auto it = m_styles.rbegin(); it != m_styles.rend(); ++it) {
        if ((*it)->IsSameStyle(style)) {
            // Converts the reverse position to a forward index: with 5 styles and a match at index
            // 3, the distance to rend is 4, giving 3.
            return std::distance(it, m_styles.rend()) - 1;
        }
    }
    return -1;
}
