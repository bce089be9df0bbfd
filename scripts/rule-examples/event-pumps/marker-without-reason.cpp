// A comment that names the rule and no reason exempts nothing.
bool WaitForImage(Worker& worker)
{
    // event-pumps:
    return plat::WaitProcessingEvents([&] { return worker.IsDone(); }, std::chrono::seconds(5));
}
