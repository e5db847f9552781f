/*
 * Exercises the process-wide clock, first directly and then through a timer object that forwards
 * to it, followed by byte swapping, the random sequence and the system operator. Clock time moves
 * when tick is called, so the tests sleep, tick and then compare. Limits are inequalities, because
 * a sleep may last longer than asked.
 */
#include "engine/COSOperator.h"
#include "engine/CTimer.h"
#include "engine/os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

using eng::os::Timer;

// Leaves the process-wide clock running at speed 1 for whoever comes next.
class TimerTest : public testing::Test {
protected:
    void SetUp() override { Timer::initTimer(); }
    void TearDown() override
    {
        // Stops nest, and a test that ended early may leave more than one open, so a single start
        // might not be enough.
        while (Timer::isStopped())
            Timer::startTimer();
        Timer::setSpeed(1.0f);
    }
};

TEST_F(TimerTest, TimeChangesOnlyOnTick)
{
    Timer::setTime(5000);
    EXPECT_EQ(Timer::getTime(), 5000u);
    usleep(20000);
    EXPECT_EQ(Timer::getTime(), 5000u);
    Timer::tick();
    // 20 ms were slept; asking for 15 leaves room for rounding.
    EXPECT_GE(Timer::getTime(), 5015u);
}

TEST_F(TimerTest, StopFreezesAndNests)
{
    Timer::setTime(1000);
    usleep(10000);
    Timer::tick();
    Timer::stopTimer();
    const eng::u32 frozen = Timer::getTime();
    EXPECT_GE(frozen, 1005u);
    Timer::stopTimer();
    usleep(20000);
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), frozen);
    Timer::startTimer();
    // Two stops need two starts, so the clock is still held after the first.
    EXPECT_TRUE(Timer::isStopped());
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), frozen);
    // Read before the last start, so this real span covers at least what the clock counts, and the
    // upper limit below holds.
    const eng::u32 restart = Timer::getRealTime();
    Timer::startTimer();
    EXPECT_FALSE(Timer::isStopped());
    // The stopped interval is not counted.
    Timer::tick();
    EXPECT_LE(Timer::getTime() - frozen, Timer::getRealTime() - restart);
}

TEST_F(TimerTest, SpeedScalesWithoutJump)
{
    Timer::setTime(0);
    usleep(10000);
    Timer::tick();
    const eng::u32 before = Timer::getTime();
    const eng::u32 realStart = Timer::getRealTime();
    // Time already counted must not be rescaled by the new speed, hence the equality check without
    // a tick.
    Timer::setSpeed(2.0f);
    EXPECT_EQ(Timer::getTime(), before);
    usleep(30000);
    Timer::tick();
    const eng::u32 real = Timer::getRealTime() - realStart;
    const eng::u32 advance = Timer::getTime() - before;
    // 30 ms of sleep less one for rounding, doubled: at least 58.
    EXPECT_GE(advance, 2 * 29u);
    EXPECT_LE(advance, 2 * real);

    // A negative speed is clamped to 0. The clock then stands still although it does not count as
    // stopped.
    Timer::setSpeed(-1.0f);
    EXPECT_EQ(Timer::getSpeed(), 0.0f);
    EXPECT_FALSE(Timer::isStopped());
    const eng::u32 still = Timer::getTime();
    usleep(10000);
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), still);
}

TEST_F(TimerTest, CTimerSharesTheClock)
{
    eng::ITimer* timer = new eng::CTimer();
    timer->setTime(777);
    EXPECT_EQ(Timer::getTime(), 777u);
    timer->stop();
    EXPECT_TRUE(Timer::isStopped());
    EXPECT_TRUE(timer->isStopped());
    timer->start();
    timer->setSpeed(3.0f);
    EXPECT_EQ(timer->getSpeed(), 3.0f);
    timer->drop();
}

TEST(ByteswapTest, Overloads)
{
    using eng::os::Byteswap;
    EXPECT_EQ(Byteswap::byteswap(static_cast<eng::u16>(0x1234)), 0x3412);
    EXPECT_EQ(Byteswap::byteswap(Byteswap::byteswap(static_cast<eng::u16>(0xBEEF))), 0xBEEF);
    // The low byte 0x80 moves to the top and makes the result negative.
    EXPECT_EQ(Byteswap::byteswap(static_cast<eng::s16>(0x0180)), static_cast<eng::s16>(0x8001));
    EXPECT_EQ(Byteswap::byteswap(0x12345678u), 0x78563412u);
    EXPECT_EQ(Byteswap::byteswap(static_cast<eng::s32>(0x000000FF)), static_cast<eng::s32>(0xFF000000u));
    // Only the round trip is compared, since a float swapped once is no meaningful number.
    const float f = Byteswap::byteswap(Byteswap::byteswap(1.5f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(Byteswap::byteswap(static_cast<eng::u8>(0xAB)), 0xAB);
    EXPECT_EQ(Byteswap::byteswap('x'), 'x');
}

TEST(RandomizerTest, SequenceFromReset)
{
    // The generator's state is shared by the process, so the sequence is known only after a reset.
    eng::os::Randomizer::reset();
    EXPECT_EQ(eng::os::Randomizer::rand(), 632802407);
    EXPECT_EQ(eng::os::Randomizer::rand(), 1669591634);
    EXPECT_EQ(eng::os::Randomizer::rand(), 1237959964);
    eng::os::Randomizer::reset();
    EXPECT_EQ(eng::os::Randomizer::rand(), 632802407);
}

TEST(COSOperatorTest, TextAndClipboard)
{
    eng::IOSOperator* op = new eng::COSOperator("Linux 6.1 x86_64");
    EXPECT_EQ(std::wcscmp(op->getOperationSystemVersion(), L"Linux 6.1 x86_64"), 0);
    op->copyToClipboard("x");
    // Reading gives null here even right after a copy, so callers must be ready for it.
    EXPECT_EQ(op->getTextFromClipboard(), nullptr);
    op->drop();
}

} // namespace
