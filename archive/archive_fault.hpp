// The format code reports what stops it through a FaultSink. This floor's sink throws, so
// that the reading of a whole archive can add where it was (the member, the stage) and
// hand the front end a report it can put in its own words.
#pragma once

#include "container/fault.hpp"

namespace vorrin {

class FormatFault {
public:
  explicit FormatFault(const FaultReport& report) : report_(report) {}
  const FaultReport& report() const { return report_; }

private:
  FaultReport report_;
};

class ThrowingFormatFaults final : public FaultSink {
public:
  [[noreturn]] void Raise(const FaultReport& report) override { throw FormatFault(report); }
};

} // namespace vorrin
