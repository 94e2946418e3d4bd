// Analytics sink: one JSON line per event in <data dir>/analytics.jsonl, written only while
// the player's consent is given. Events logged without consent are dropped, not queued.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "engine/platform.h"

namespace eng {

using AnalyticsValue = std::variant<std::string, long long, double>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

class Analytics {
public:
    // Reads the data directory and the clock from `platform` at every event (the driver may
    // fix the clock or move the directory after start). `platform` must outlive this.
    explicit Analytics(const Platform& platform) : platform_(platform) {}

    void SetEnabled(bool consent) { enabled_ = consent; }
    bool Enabled() const { return enabled_; }

    // Appends {"t": local time, "event": name, ...params}; params named "t" or "event" are
    // ignored. A write failure is reported on stderr and dropped.
    void LogEvent(const std::string& name, const AnalyticsParams& params = {});

    std::string FilePath() const;

private:
    const Platform& platform_;
    bool enabled_ = false;
};

}  // namespace eng
