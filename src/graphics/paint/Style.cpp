/*
 * Ends the QueryType search: the base answers only its own id.
 */
#include "graphics/paint/Style.h"

tStyle* tStyle::QueryType(std::uint16_t type)
{
    return type == kStyleBase ? this : nullptr;
}
