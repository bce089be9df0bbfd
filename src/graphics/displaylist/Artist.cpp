/*
 * Gives artists a default behaviour that draws nothing, and a variant that passes its work to a
 * display list. The variant asks GetDisplayList for the list on each call and keeps no drawing
 * state of its own. Queued draws, direct draws and locking therefore all meet in that list.
 */
#include "graphics/displaylist/Artist.h"

#include "graphics/displaylist/DisplayList.h"

tArtist* tArtist::QueryType(std::uint16_t type)
{
    return type == 0 ? this : nullptr;
}

void tArtist::HideDirect(tPortView* /*layer*/, plat::DeviceContext* /*dc*/) {}

void tArtist::ShowDirect(tPortView* /*layer*/, plat::DeviceContext* /*dc*/) {}

void tArtist::DrawDirect(tPortView* /*layer*/,
                         const tExtents& /*rect*/,
                         bool /*erase*/,
                         plat::DeviceContext* /*dc*/)
{}

void tArtist::Draw(tPortView* /*layer*/, const tExtents& /*rect*/, bool /*cancelPending*/) {}

void tArtist::DrawNow(tPortView* /*layer*/, const tExtents& /*rect*/) {}

void tArtist::CancelDrawing(tPortView* /*layer*/) {}

void tArtist::ReservedA(std::intptr_t /*value*/) {}

tExtents tArtist::GetExtents(tPortView* /*layer*/, int /*mode*/)
{
    return tExtents(1);
}

bool tArtist::AttachPort(tPortView* /*layer*/, plat::HWND /*window*/)
{
    return true;
}

void tArtist::DetachPort(tPortView* /*layer*/) {}

void tArtist::Lock() {}

void tArtist::Unlock() {}

bool tArtist::TryLock()
{
    // Succeeds with nothing held, which fits the empty Lock and Unlock.
    return true;
}

void tArtist::ReservedB(std::intptr_t /*value*/) {}

tArtist* tDisplayListArtist::QueryType(std::uint16_t type)
{
    // Other ids go on to the base, which answers id 0 and gives null for the rest.
    return type == kDisplayListArtistType ? this : tArtist::QueryType(type);
}

void tDisplayListArtist::Draw(tPortView* layer, const tExtents& rect, bool cancelPending)
{
    // The fixed true asks for the queued path, so this call only leaves a request.
    GetDisplayList().QueueDraw(layer, rect, true, cancelPending);
}

void tDisplayListArtist::DrawNow(tPortView* layer, const tExtents& rect)
{
    GetDisplayList().DrawPortNow(layer, rect);
}

void tDisplayListArtist::Lock()
{
    GetDisplayList().Lock();
}

void tDisplayListArtist::Unlock()
{
    GetDisplayList().Unlock();
}

bool tDisplayListArtist::TryLock()
{
    return GetDisplayList().TryLock();
}
