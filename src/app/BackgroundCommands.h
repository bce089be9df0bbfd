#pragma once

#include "core/notify/MapServerClients.h"

#include <memory>

class CArtistManager;
class CBackgroundManager;
class tMapViewLink;
class QWidget;
class tStylePickers;
class tSymbolPreviews;
class tSymbolSet;

/// The document's background manager: it draws through the artist
/// manager's view, takes the program's settings (current system, cache
/// folder, time zone) and the symbol set's pictures for point layers.
[[nodiscard]] std::unique_ptr<CBackgroundManager> MakeBackgroundManager(CArtistManager& artists,
                                                                        const tSymbolSet& symbols);

/// The Backgrounds command: the list from the registry in the backgrounds
/// dialog with its internet maps (a loaded one is shown and edited through
/// the service the map draws); on OK the manager takes the edited list and
/// the windows are drawn again, on Cancel the loaded backgrounds stay
/// loaded. An image of an internet map starts from the Map view's area when
/// it shows data.
void RunBackgroundsCommand(QWidget* parent,
                           CBackgroundManager& manager,
                           tMapViewLink* mapView = nullptr);

/// The Background Layers command over the manager's layer styles.
void RunBackgroundLayersDialog(QWidget* parent,
                               CBackgroundManager& manager,
                               tSymbolPreviews& previews,
                               tStylePickers& pickers);

/// The internet backgrounds of the document's manager, while it has one.
class tDocumentInternetBackgrounds final : public tInternetBackgrounds
{
public:
    explicit tDocumentInternetBackgrounds(CArtistManager& artists)
        : m_artists(artists)
    {}
    void RefreshInternetBackgrounds() override;

private:
    CArtistManager& m_artists;
};
