/*
 * Implements GETTIME: it picks a moment, shifts it by a day offset, stores the resulting date and
 * time in the calling frame and answers a number of seconds. The moment is the local clock, or the
 * parsed date text when a non-empty second argument is given. LocalNowMilliseconds or
 * ParseDateText supplies milliseconds, Shifted applies AddDays, and Deliver writes both the frame
 * and the result.
 */
#include "builtins/date_builtins.h"

#include "engine/date_time.h"
#include "platform/local_time.h"

namespace kobu {

namespace {

// Copies the local clock field by field into DateTimeParts, so that ToMilliseconds puts it on the
// same scale as a parsed date.
std::int64_t LocalNowMilliseconds() {
  const platform::LocalDateTime now = platform::LocalNow();
  DateTimeParts parts;
  parts.year = now.year;
  parts.month = now.month;
  parts.day = now.day;
  parts.hour = now.hour;
  parts.minute = now.minute;
  parts.second = now.second;
  parts.millisecond = now.millisecond;
  return ToMilliseconds(parts);
}

std::int64_t Shifted(std::int64_t moment, double days) {
  const std::optional<std::int64_t> shifted = AddDays(moment, days);
  // An empty optional from AddDays means the shifted moment is out of range; the thrown
  // BuiltinFailure is reported by the dispatcher.
  if (!shifted) throw BuiltinFailure(MsgId::BuiltinRangeError);
  return *shifted;
}

void Deliver(BuiltinCall& call, std::int64_t moment) {
  call.frame.time = ToDateTime(moment);
  call.result = ScriptValue::Number(static_cast<double>(SecondsSince2000(moment)));
}

}  // namespace

void BuiltinGetTime(BuiltinCall& call) {
  // With no first argument there is no shift.
  const double offset = call.args.ArgCount >= 1 ? call.args.Numbers[0] : 0.0;
  const std::u16string& dateText = call.args.Texts[1];
  // Fewer than two arguments, or an empty date text, both fall back to now.
  if (call.args.ArgCount < 2 || dateText.empty()) {
    Deliver(call, Shifted(LocalNowMilliseconds(), offset));
    return;
  }
  if (const std::optional<DateTimeParts> date = ParseDateText(dateText)) {
    Deliver(call, Shifted(ToMilliseconds(*date), offset));
    return;
  }
  // The frame still gets a moment, so that G_TIME_ values read after a TRY
  // that takes the error are today's.
  Deliver(call, Shifted(LocalNowMilliseconds(), offset));
  // The report names the text it could not read, after the wrong-date message.
  std::u16string message(call.engine.Msg(MsgId::BuiltinWrongDate));
  message += dateText;
  call.engine.ReportError(message, &call.frame);
}

}  // namespace kobu
