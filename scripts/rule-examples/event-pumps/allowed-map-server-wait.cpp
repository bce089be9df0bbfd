// The map server's waits for its reply, inside the work its progress
// window shows, say why they may pump: on the line above, or on the line.
bool WaitForImage(Server& server, int tag)
{
    while (!server.IsAnswered(tag)) {
        // event-pumps: the map server's wait, inside the work it shows
        static_cast<void>(plat::WaitProcessingEvents([&] { return server.IsAnswered(tag); },
                                                     std::chrono::milliseconds(200)));
    }
    return plat::WaitProcessingEvents(idle, kPoll);  // event-pumps: the request's end
}
