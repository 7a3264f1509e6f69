// Decoding statements into their forms (exec_form.h) and the table that keeps
// a body's stored forms.

#include "engine/exec_form.h"

#include <cmath>

#include "engine/block_markers.h"
#include "engine/exec_internal.h"
#include "engine/numeric_text.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

// The partner at a distance from the head, when it lies inside the body.
std::optional<std::int32_t> Partner(const THensuFmt& frame, std::int32_t head, std::u16string_view field) {
  const std::optional<std::int32_t> distance = ParseDistance(field);
  if (!distance || *distance <= 0) return std::nullopt;
  const std::int64_t position = static_cast<std::int64_t>(head) + *distance;
  if (position >= static_cast<std::int64_t>(frame.body.size())) return std::nullopt;
  return static_cast<std::int32_t>(position);
}

std::int32_t PartnerOrNone(const THensuFmt& frame, std::int32_t head, std::u16string_view field) {
  return Partner(frame, head, field).value_or(-1);
}

void AddExpression(StatementForm& form, std::u16string_view text) { form.expressions.push_back({text, nullptr}); }

// The fields of a marked form: what follows the marker and its blank.
std::u16string_view FieldsOf(std::u16string_view text) {
  return text.size() > 3 ? text.substr(3) : std::u16string_view();
}

void DecodeIfLine(StatementForm& form, std::u16string_view text) {
  form.kind = FormKind::IfLine;
  const std::u16string_view fields = FieldsOf(text);
  const std::size_t thenMarker = QuotedPos(marker::kIf, fields);
  if (thenMarker == 0) {
    form.malformed = true;
    return;
  }
  AddExpression(form, fields.substr(0, thenMarker - 1));
  form.thenPart = fields.substr(thenMarker + 1);
  if (const std::size_t elseMarker = QuotedPos(marker::kElse, form.thenPart); elseMarker > 0) {
    form.elsePart = form.thenPart.substr(elseMarker + 1);
    form.thenPart = form.thenPart.substr(0, elseMarker - 1);
    form.hasElse = true;
  }
}

void DecodeIfBlock(const THensuFmt& frame, std::int32_t pc, StatementForm& form, std::u16string_view text) {
  form.kind = FormKind::IfBlock;
  const FieldList fields = marker::Is(text, marker::kIfb) ? SplitFields(FieldsOf(text)) : FieldList{};
  const std::optional<std::int32_t> endif = fields.size() == 4 ? Partner(frame, pc, fields[3]) : std::nullopt;
  if (!endif) {
    form.malformed = true;
    return;
  }
  form.jump[0] = PartnerOrNone(frame, pc, fields[1]);
  form.jump[1] = PartnerOrNone(frame, pc, fields[2]);
  form.jump[2] = *endif;
  AddExpression(form, fields[0]);
}

void DecodeFor(const THensuFmt& frame, std::int32_t pc, StatementForm& form, std::u16string_view text) {
  form.kind = FormKind::For;
  const FieldList fields = SplitFields(FieldsOf(text));
  const std::optional<std::int32_t> next = fields.size() == 5 ? Partner(frame, pc, fields[4]) : std::nullopt;
  form.target = fields.empty() ? std::u16string_view() : TrimBlanks(fields[0]);
  if (!next || form.target.empty()) {
    form.malformed = true;
    return;
  }
  form.jump[0] = *next;
  for (std::size_t i = 1; i <= 3; ++i) AddExpression(form, fields[i]);
}

// WHILE and REPEAT: a condition and one partner.
void DecodeConditionLoop(const THensuFmt& frame, std::int32_t pc, StatementForm& form, std::u16string_view text,
                         FormKind kind) {
  form.kind = kind;
  const FieldList fields = SplitFields(FieldsOf(text));
  const std::optional<std::int32_t> partner = fields.size() == 2 ? Partner(frame, pc, fields[1]) : std::nullopt;
  if (!partner) {
    form.malformed = true;
    return;
  }
  form.jump[0] = *partner;
  AddExpression(form, fields[0]);
}

void DecodeSelect(const THensuFmt& frame, std::int32_t pc, StatementForm& form, std::u16string_view text) {
  form.kind = FormKind::Select;
  const FieldList fields = SplitFields(FieldsOf(text));
  AddExpression(form, fields[0]);
  std::int32_t selend = -1;  // -1: the form has no valid SELEND
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::size_t comma = fields[i].find(u',');
    const std::optional<std::int32_t> position =
        comma == std::u16string_view::npos ? std::nullopt : Partner(frame, pc, fields[i].substr(0, comma));
    if (!position) {
      selend = -1;
      break;
    }
    const std::u16string_view rest = TrimBlanks(fields[i].substr(comma + 1));
    if (rest == u"SELEND" && i + 1 == fields.size()) {
      selend = *position;
    } else if (rest == u"DEFAULT") {
      form.clauses.push_back({*position, -1});
    } else {
      form.clauses.push_back({*position, static_cast<std::int32_t>(form.expressions.size())});
      AddExpression(form, rest);
    }
  }
  form.jump[0] = selend;
  form.malformed = selend < 0;
}

void DecodeTry(const THensuFmt& frame, std::int32_t pc, StatementForm& form, std::u16string_view text) {
  form.kind = FormKind::Try;
  form.tryEntry = ParseTryStatement(text, pc, frame.body.size());
  form.malformed = !form.tryEntry;
}

void DecodeMarked(const THensuFmt& frame, std::int32_t pc, StatementForm& form, std::u16string_view text) {
  switch (marker::Code(text)) {
    case marker::Code(marker::kIf):
      DecodeIfLine(form, text);
      break;
    case marker::Code(marker::kIfb):
      DecodeIfBlock(frame, pc, form, text);
      break;
    case marker::Code(marker::kFor):
      DecodeFor(frame, pc, form, text);
      break;
    case marker::Code(marker::kWhile):
      DecodeConditionLoop(frame, pc, form, text, FormKind::While);
      break;
    case marker::Code(marker::kRepeat):
      DecodeConditionLoop(frame, pc, form, text, FormKind::Repeat);
      break;
    case marker::Code(marker::kSelect):
      DecodeSelect(frame, pc, form, text);
      break;
    case marker::Code(marker::kTry):
      DecodeTry(frame, pc, form, text);
      break;
    case marker::Code(marker::kFinally):
      form.kind = FormKind::Finally;
      break;
    case marker::Code(marker::kExcept):
      form.kind = FormKind::Except;
      break;
    default:
      // ENDTRY and the closing statements (ENDIF, ELSE, NEXT, WEND, UNTIL,
      // SELEND, CASE, DEFAULT) are stepped over by their block heads and do
      // nothing when control lands on them.
      form.kind = FormKind::Nothing;
      break;
  }
}

void DecodeSimple(TUScript& engine, THensuFmt& frame, std::int32_t pc, StatementForm& form) {
  const std::u16string_view word = FirstWord(form.text);
  if (word == u"PRINT") {
    form.kind = FormKind::Print;
    AddExpression(form, RestAfterFirstWord(form.text));
    return;
  }
  if (word == u"THREAD" || word == u"DEF_DLL" || word == u"EXITEXIT") return;  // the text path
  // The kind found the first time the statement ran stays its kind.
  const std::int64_t index = static_cast<std::int64_t>(frame.base) + pc;
  const bool cacheable = index >= 0 && static_cast<std::size_t>(index) < engine.StmtKinds.size();
  std::int32_t kind = cacheable ? engine.StmtKinds[static_cast<std::size_t>(index)] : 0;
  if (kind < kAssignment || kind > kComErrorMode) {
    kind = Classify(engine, frame, form.text);
    if (cacheable) engine.StmtKinds[static_cast<std::size_t>(index)] = kind;
  }
  form.kind = FormKind::Dispatch;
  form.dispatchKind = kind;
  if (kind == kAssignment) {
    const std::size_t pos = QuotedPos(u"=", form.text, /*parenAware=*/true);
    if (pos == 0) {
      form.kind = FormKind::Nothing;
      return;
    }
    form.kind = FormKind::Assign;
    form.target = TrimBlanks(form.text.substr(0, pos - 1));
    AddExpression(form, form.text.substr(pos));
  } else if (kind == kBreak || kind == kContinue) {
    form.kind = kind == kBreak ? FormKind::Break : FormKind::Continue;
    DecodeLevels(form);
  }
}

void Compile(StatementForm& form) {
  for (FormExpression& expression : form.expressions) {
    if (expression.text.empty()) continue;  // evaluates to Empty without code
    expression.code = CompileKept(expression.text);
  }
  if (form.kind == FormKind::Assign && !form.target.empty()) {
    // A target that is one simple name keeps its own code, whose name learns the variable's slot.
    FormExpression target{form.target, CompileKept(form.target)};
    if (SimpleNameOf(*target.code)) form.expressions.push_back(std::move(target));
  }
  form.expressions.shrink_to_fit();
  form.clauses.shrink_to_fit();
}

// Closing statements (ENDIF, NEXT, CASE...) all decode to this one form: a
// large body keeps many of them, and none differs from the next.
const StatementForm* SharedNothing() {
  static const StatementForm nothing;  // kind Nothing, no fields
  return &nothing;
}

bool IsLoopHead(std::u16string_view text) {
  return marker::Is(text, marker::kFor) || marker::Is(text, marker::kWhile) || marker::Is(text, marker::kRepeat);
}

}  // namespace

// BREAK n / CONTINUE n: the level count; malformed when it is no whole number from 1.
void DecodeLevels(StatementForm& form) {
  const std::u16string_view rest = RestAfterFirstWord(form.text);
  if (rest.empty()) return;
  double number = 0;
  if (!TryTextToNumber(rest, number) || number < 1 || number != std::floor(number) || number > 1e9) {
    form.malformed = true;
    return;
  }
  form.levels = static_cast<std::int32_t>(number);
}

StatementForms::StatementForms(std::size_t size) : size_(size), slots_(new std::atomic<StatementForm*>[size]) {
  for (std::size_t i = 0; i < size; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
}

std::unique_ptr<CompiledExpression> CompileKept(std::u16string_view text) {
  auto code = std::make_unique<CompiledExpression>();
  CompileExpression(text, *code);
  // Kept code is found through its form, never by its text, and never grows.
  code->source = std::u16string();
  code->code.shrink_to_fit();
  code->constants.shrink_to_fit();
  code->names.shrink_to_fit();
  code->texts.shrink_to_fit();
  return code;
}

StatementForms::~StatementForms() {
  for (std::size_t i = 0; i < size_; ++i) {
    StatementForm* form = slots_[i].load(std::memory_order_relaxed);
    if (form != Seen() && form != SharedNothing()) delete form;
  }
}

const StatementForm* StatementForms::Publish(std::size_t pc, std::unique_ptr<StatementForm> form) {
  const bool nothing = form->kind == FormKind::Nothing && !form->malformed;
  StatementForm* stored = nothing ? const_cast<StatementForm*>(SharedNothing()) : form.get();
  StatementForm* expected = slots_[pc].load(std::memory_order_acquire);
  for (;;) {
    if (expected != nullptr && expected != Seen()) return expected;  // another thread was first
    if (slots_[pc].compare_exchange_weak(expected, stored, std::memory_order_acq_rel)) {
      // The slot owns the form now (the shared one is owned by nobody).
      if (!nothing) static_cast<void>(form.release());
      return stored;
    }
  }
}

void DecodeStatement(TUScript& engine, THensuFmt& frame, std::int32_t pc, bool compile, StatementForm& form) {
  const std::u16string_view raw = frame.body[static_cast<std::size_t>(pc)];
  form.text = TrimBlanks(raw);
  if (raw.empty()) {
    form.kind = FormKind::Nothing;  // declarations handled at load leave empty statements behind
  } else if (marker::IsMarked(raw)) {
    DecodeMarked(frame, pc, form, raw);
  } else if (form.text.empty() || form.text.starts_with(kErrorMarker)) {
    form.kind = FormKind::Text;
  } else {
    DecodeSimple(engine, frame, pc, form);
  }
  if (compile && !form.malformed) Compile(form);
}

const StatementForm& FormAt(TUScript& engine, THensuFmt& frame, std::int32_t pc,
                            std::optional<StatementForm>& scratch) {
  StatementForms* forms = frame.body.Forms();
  if (forms && engine.KeepStatementForms && !engine.CheckMode && static_cast<std::size_t>(pc) < forms->size()) {
    const auto index = static_cast<std::size_t>(pc);
    if (const StatementForm* stored = forms->Find(index)) return *stored;
    // Loops run their heads' expressions every round: worth compiling at once.
    if (IsLoopHead(frame.body[index]) || forms->SeenBefore(index)) {
      auto form = std::make_unique<StatementForm>();
      DecodeStatement(engine, frame, pc, /*compile=*/true, *form);
      return *forms->Publish(index, std::move(form));
    }
  }
  DecodeStatement(engine, frame, pc, /*compile=*/false, scratch.emplace());
  return *scratch;
}

}  // namespace kobu
