#pragma once

#include <QtGlobal>

#include <cstdint>

class QObject;

/// A client of an internet map service: its worker threads queue finished
/// requests and post WM_USER+21 to the main frame with the client's id; the
/// main frame hands the id back here and the client drains its queue on the
/// user-interface thread, giving each result to its owner. The id, not the
/// client's address, crosses the threads: a client that goes first takes its
/// id out of the table, and a message that names it later is dropped.
class CMapServiceClient
{
public:
    /// The message the main frame takes; lParam is the client's id.
    static constexpr unsigned kResultsMessage = 0x0415;

    CMapServiceClient();
    virtual ~CMapServiceClient();

    CMapServiceClient(const CMapServiceClient&) = delete;
    CMapServiceClient& operator=(const CMapServiceClient&) = delete;

    /// Hands the finished requests to the owner's callback; user-interface
    /// thread.
    virtual void DispatchResults() = 0;

    /// The id the workers post; never 0 and never given twice in a run.
    [[nodiscard]] std::uint64_t GetClientId() const { return m_id; }

    /// Posts the client's results message to a window; any thread.
    bool PostResults(QObject* window) const;

    /// The client of an id; null when it has gone. User-interface thread.
    [[nodiscard]] static CMapServiceClient* FindClient(qintptr id);

    /// The program is ending: whatever the client's requests are doing
    /// (waiting for a dripping server, a password question) ends now, and
    /// its callers hear that they were cancelled. Nothing here.
    virtual void EndRequests() {}
    /// EndRequests of every client; user-interface thread.
    static void EndAllRequests();

private:
    std::uint64_t m_id;
};

/// The internet backgrounds shown on the map: "Redraw" asks every one of
/// them for a new image of the current view. Installed as a service
/// (plat::Services) while a background manager exists.
class tInternetBackgrounds
{
public:
    virtual ~tInternetBackgrounds() = default;
    virtual void RefreshInternetBackgrounds() = 0;
};
