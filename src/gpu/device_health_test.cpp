#include "gpu/device_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lf::gpu {
namespace {

using Kind = DeviceLoss::Kind;

struct LogCapture {
    std::vector<std::pair<HealthLogLevel, std::string>> records;
    LogCapture() {
        set_health_log_sink([this](HealthLogLevel l, std::string_view t) { records.emplace_back(l, std::string(t)); });
    }
    ~LogCapture() { set_health_log_sink(nullptr); }
};

TEST(DeviceLoss, DisplayTexts) {
    EXPECT_EQ((DeviceLoss{Kind::Error, "Out of Memory"}.text()), "GPU error: Out of Memory");
    EXPECT_EQ((DeviceLoss{Kind::Error, ""}.text()), "GPU error: ");
    EXPECT_EQ((DeviceLoss{Kind::Lost, "Device Gone"}.text()), "GPU device lost: Device Gone");
    EXPECT_EQ((DeviceLoss{Kind::Lost, ""}.text()), "GPU device lost");
}

TEST(DeviceHealth, NewRecordIsHealthyAndPolls) {
    DeviceHealth h;
    EXPECT_FALSE(h.lost_reason());
    int polls = 0;
    EXPECT_TRUE(poll_device_checked(h, [&] { ++polls; return PollOutcome{}; }));
    EXPECT_EQ(polls, 1);
}

TEST(DeviceHealth, SeverityOrder) {
    struct Case {
        std::vector<DeviceLoss> marks;
        DeviceLoss expected;
    };
    const std::vector<Case> cases = {
        {{{Kind::Error, "Out of Memory"}, {Kind::Lost, "driver reset"}}, {Kind::Lost, "driver reset"}},
        {{{Kind::Lost, "first"}, {Kind::Lost, "second"}}, {Kind::Lost, "first"}},
        {{{Kind::Lost, "first"}, {Kind::Error, "later"}}, {Kind::Lost, "first"}},
        {{{Kind::Error, "first"}, {Kind::Error, "second"}}, {Kind::Error, "first"}},
        {{{Kind::Lost, ""}}, {Kind::Lost, ""}},
    };
    for (const auto& c : cases) {
        DeviceHealth h;
        for (const auto& m : c.marks) h.mark_lost(m);
        ASSERT_TRUE(h.lost_reason());
        EXPECT_EQ(*h.lost_reason(), c.expected);
        EXPECT_TRUE(h.is_lost());
    }
}

TEST(DeviceHealth, ErrorThenLostCallbackReadsAsLoss) {
    DeviceHealth h;
    h.handle_uncaptured_error(GpuErrorKind::OutOfMemory, "ignored for out of memory");
    EXPECT_EQ(h.lost_reason()->text(), "GPU error: Out of Memory");
    h.handle_device_lost(DeviceLostKind::Unknown, "VK_ERROR_DEVICE_LOST");
    EXPECT_EQ(h.lost_reason()->text(), "GPU device lost: VK_ERROR_DEVICE_LOST");
}

TEST(DeviceHealth, LostCallbackMessages) {
    LogCapture log;
    DeviceHealth destroyed, unknown;
    destroyed.handle_device_lost(DeviceLostKind::Destroyed, "");
    unknown.handle_device_lost(DeviceLostKind::Unknown, "");
    EXPECT_EQ(destroyed.lost_reason()->text(), "GPU device lost: device destroyed");
    EXPECT_EQ(unknown.lost_reason()->text(), "GPU device lost: lost by the driver");
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].first, HealthLogLevel::Error);
    EXPECT_NE(log.records[0].second.find("device lost (Destroyed): device destroyed"), std::string::npos);
    EXPECT_NE(log.records[1].second.find("(Unknown)"), std::string::npos);
}

TEST(DeviceHealth, UncapturedErrorsCountAndKeepTheFirstText) {
    DeviceHealth h;
    h.handle_uncaptured_error(GpuErrorKind::Validation, "bad bind group");
    h.handle_uncaptured_error(GpuErrorKind::Internal, "another");
    EXPECT_EQ(h.uncaptured_errors(), 2u);
    EXPECT_EQ(*h.lost_reason(), (DeviceLoss{Kind::Error, "bad bind group"}));
}

TEST(DeviceHealth, UncapturedErrorNamingALossIsALoss) {
    for (const char* text : {"Parent device is LOST", "buffer was Destroyed", "LoSt"}) {
        DeviceHealth h;
        h.handle_uncaptured_error(GpuErrorKind::Validation, text);
        EXPECT_EQ(h.lost_reason()->kind, Kind::Lost) << text;
        EXPECT_EQ(h.lost_reason()->message, text);
    }
}

TEST(DeviceHealth, UncapturedErrorRecordsTheSummaryAndLogsTheWhole) {
    LogCapture log;
    const std::string line(250, 'x');
    const std::string description = "\n  \t" + line + "  \r\nsecond line\nthird";
    DeviceHealth h;
    h.handle_uncaptured_error(GpuErrorKind::Validation, description);
    EXPECT_EQ(h.lost_reason()->message, std::string(200, 'x') + "\u2026");
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NE(log.records[0].second.find(description), std::string::npos);
    EXPECT_NE(log.records[0].second.find("uncaptured"), std::string::npos);
}

TEST(SummarizeErrorText, Lines) {
    const std::string e200(200, 'e');
    const std::string u201 = [] {
        std::string s;
        for (int i = 0; i < 201; ++i) s += "\u00e9";  // two bytes each
        return s;
    }();
    std::string u200;
    for (int i = 0; i < 200; ++i) u200 += "\u00e9";
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {" \n\t\r\n", ""},
        {"  first  \nsecond", "first"},
        {"\r\n\u3000wide space trimmed\u00a0\r\n", "wide space trimmed"},
        {e200, e200},
        {e200 + "f", e200 + "\u2026"},
        {u201, u200 + "\u2026"},
        {"a\rb\nc", "a\rb"},
    };
    for (const auto& c : cases) EXPECT_EQ(summarize_error_text(c.in), c.out) << c.in;
}

TEST(PollDevice, Checked) {
    {
        DeviceHealth h;
        h.mark_lost({Kind::Error, "x"});
        int polls = 0;
        EXPECT_FALSE(poll_device_checked(h, [&] { ++polls; return PollOutcome{}; }));
        EXPECT_EQ(polls, 0);
    }
    {
        LogCapture log;
        DeviceHealth h;
        EXPECT_TRUE(poll_device_checked(h, [] { return PollOutcome{PollOutcome::Kind::TimedOut, "Timeout"}; }));
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].first, HealthLogLevel::Warning);
        EXPECT_NE(log.records[0].second.find("poll: Timeout"), std::string::npos);
        EXPECT_FALSE(h.lost_reason());
    }
    {
        DeviceHealth h;
        EXPECT_FALSE(poll_device_checked(h, [] { return PollOutcome{PollOutcome::Kind::DeviceError, "x"}; }));
        EXPECT_EQ(h.lost_reason()->text(), "GPU device lost: the device stopped responding");
    }
    {
        // A loss recorded by a callback during the poll.
        DeviceHealth h;
        EXPECT_FALSE(poll_device_checked(h, [&] {
            h.handle_device_lost(DeviceLostKind::Unknown, "gone");
            return PollOutcome{};
        }));
    }
}

TEST(PollDevice, NonblockingCatchesADeviceError) {
    LogCapture log;
    DeviceHealth h;
    poll_device_nonblocking(h, [] { return PollOutcome{PollOutcome::Kind::TimedOut, "t"}; });
    EXPECT_TRUE(log.records.empty());
    EXPECT_FALSE(h.is_lost());
    poll_device_nonblocking(h, []() -> PollOutcome { throw DevicePollFailure{"Device lost during poll"}; });
    EXPECT_EQ(*h.lost_reason(), (DeviceLoss{Kind::Lost, "the device stopped responding"}));
}

}  // namespace
}  // namespace lf::gpu
