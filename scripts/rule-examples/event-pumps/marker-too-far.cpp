// A comment that names the rule two lines above exempts nothing.
bool WaitForImage(Worker& worker)
{
    // event-pumps: the worker's wait
    worker.Start();
    return plat::WaitProcessingEvents([&] { return worker.IsDone(); }, std::chrono::seconds(5));
}
