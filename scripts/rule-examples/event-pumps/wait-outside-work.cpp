// A wait for a worker that runs events with no work's window up.
bool WaitForImage(Worker& worker)
{
    return plat::WaitProcessingEvents([&] { return worker.IsDone(); }, std::chrono::seconds(5));
}
