#pragma once

#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"

#include <QCoreApplication>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

/// The Map window's frame sized so that its drawing window has the client
/// size.
inline void SetMapClientSize(CMapView& view, QSize client)
{
    QWidget* frame = view.parentWidget();
    frame->showNormal();
    frame->resize(frame->size() + client - view.GetMapWindow().size());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.GetMapWindow().size(), client);
}
