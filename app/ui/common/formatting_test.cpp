/*
 * Tests the relative-time and size texts at their boundaries. Every time case passes the same
 * captured now, so the results cannot drift with the clock.
 */
#include "app/ui/common/formatting.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace veltrin::ui {
namespace {

using namespace std::chrono;

TEST(WhenTest, CountsBackFromNow) {
    const auto now = system_clock::now();
    const struct {
        system_clock::duration ago;
        QString expected;
    } cases[] = {
        {seconds(30), "just now"}, {minutes(1), "1m ago"},    {minutes(59), "59m ago"},
        {minutes(61), "1h ago"},   {hours(23), "23h ago"},    {hours(25), "1d ago"},
        {days(60), "60d ago"},     {-minutes(5), "just now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_when(now - c.ago, now), c.expected) << c.expected.toStdString();
}

TEST(WhenTest, BeyondSixtyDaysShowsTheLocalDate) {
    const auto now = system_clock::now();
    const auto then = now - days(61);
    // Builds the expected date the same way the code does, because the local date depends on the
    // machine's time zone; the length check rejects an empty or differently shaped result.
    const auto expected =
        QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(then.time_since_epoch()).count())
            .date()
            .toString("yyyy-MM-dd");
    EXPECT_EQ(_when(then, now), expected);
    EXPECT_EQ(expected.size(), 10);
}

TEST(SizeTest, BytesKilobytesMegabytes) {
    const std::pair<std::int64_t, QString> cases[] = {
        {0, "0 B"},          {512, "512 B"},   {1023, "1023 B"},       {1024, "1.0 kB"},
        {1536, "1.5 kB"},    {2048, "2.0 kB"}, {1048575, "1024.0 kB"}, {1048576, "1.0 MB"},
        {3145728, "3.0 MB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(_size(bytes), expected) << bytes;
}

}  // namespace
}  // namespace veltrin::ui
