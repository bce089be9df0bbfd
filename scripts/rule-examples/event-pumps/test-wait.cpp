// The test library's waits run events as well.
void WaitForImage(const Worker& worker)
{
    QTest::qWaitFor([&] { return worker.IsDone(); });
    QTest::qWait(100);
}
