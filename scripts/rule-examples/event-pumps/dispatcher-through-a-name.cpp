// The dispatcher kept under a name of its own, and pumped through it.
void WaitFor(const std::atomic<bool>& done)
{
    auto* const dispatcher = QAbstractEventDispatcher::instance();
    while (!done) {
        dispatcher->processEvents({});
    }
}
