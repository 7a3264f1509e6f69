// The evaluator on a loop-body expression: replayed from the statement cache,
// compiled afresh, and a plain tokenize-and-evaluate pass over the same text
// (the shape of an evaluator without a compiled form) for comparison.

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/eval_ops.h"
#include "engine/eval_token.h"
#include "engine/numeric_text.h"
#include "platform/host.h"

namespace kobu {
namespace {

class SilentHost : public platform::Host {
 public:
  void ProcessMessages() override {}
  void WriteOutput(std::u16string_view) override {}
  void ShowMessage(std::u16string_view, std::u16string_view) override {}
};

constexpr std::u16string_view kExpression = u"A + B * 2 - C";

struct Fixture {
  Fixture() : engine(host, Language::English) {
    InstallBuiltinLibrary(engine);
    for (auto [name, number] : {std::pair{u"A", 3.0}, {u"B", 4.0}, {u"C", 5.0}}) {
      engine.DeclareVariable(name, engine.GlobalFrame);
      engine.SetValue(name, ScriptValue::Number(number), false, true, engine.GlobalFrame);
    }
  }
  SilentHost host;
  TUScript engine;
};

void BM_CachedEvaluation(benchmark::State& state) {
  Fixture fixture;
  THensuFmt& frame = fixture.engine.GlobalFrame;
  frame.pc = 1;
  for (auto _ : state) benchmark::DoNotOptimize(fixture.engine.Evaluate(kExpression, frame));
}
BENCHMARK(BM_CachedEvaluation);

void BM_CachedEvaluationInFunctionFrame(benchmark::State& state) {
  // A function frame with locals of its own reading the globals A, B, C.
  Fixture fixture;
  THensuFmt frame;
  frame.base = 5;
  frame.pc = 1;
  fixture.engine.DeclareVariable(u"I", frame);
  fixture.engine.DeclareVariable(u"TOTAL", frame);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.engine.Evaluate(kExpression, frame));
}
BENCHMARK(BM_CachedEvaluationInFunctionFrame);

void BM_FirstEvaluation(benchmark::State& state) {
  // pc 0 is no statement: every evaluation compiles the text and runs it once.
  Fixture fixture;
  THensuFmt& frame = fixture.engine.GlobalFrame;
  frame.pc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(fixture.engine.Evaluate(kExpression, frame));
}
BENCHMARK(BM_FirstEvaluation);

// Tokenizes the text and evaluates the tokens directly by recursive descent,
// reading names by text through GetValue: + - at one level, * / above.
class PlainEvaluator {
 public:
  PlainEvaluator(TUScript& engine, THensuFmt& frame, std::u16string_view text)
      : engine_(engine), frame_(frame), rest_(text) {
    Next();
  }
  ScriptValue Sum() {
    ScriptValue left = Product();
    while (token_.kind == TokenKind::Plus || token_.kind == TokenKind::Minus) {
      const bool add = token_.kind == TokenKind::Plus;
      Next();
      ScriptValue right = Product();
      if (add) {
        (void)AddValues(left, right);
      } else {
        (void)ArithmeticValues(EvalOp::Subtract, left, right, false);
      }
    }
    return left;
  }

 private:
  void Next() { (void)ReadToken(rest_, token_); }
  ScriptValue Product() {
    ScriptValue left = Operand();
    while (token_.kind == TokenKind::Times || token_.kind == TokenKind::Divide) {
      const EvalOp op = token_.kind == TokenKind::Times ? EvalOp::Multiply : EvalOp::Divide;
      Next();
      ScriptValue right = Operand();
      (void)ArithmeticValues(op, left, right, false);
    }
    return left;
  }
  ScriptValue Operand() {
    ScriptValue value = token_.kind == TokenKind::Number ? ScriptValue::Number(TextToNumber(token_.text))
                                                         : engine_.GetValue(token_.text, frame_);
    Next();
    return value;
  }

  TUScript& engine_;
  THensuFmt& frame_;
  std::u16string_view rest_;
  Token token_;
};

void BM_PlainTokenizeAndEvaluate(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    PlainEvaluator evaluator(fixture.engine, fixture.engine.GlobalFrame, kExpression);
    benchmark::DoNotOptimize(evaluator.Sum());
  }
}
BENCHMARK(BM_PlainTokenizeAndEvaluate);

}  // namespace
}  // namespace kobu
