// What the module keeps private but its own tests and benchmarks need: the choice of matching
// engine. The viewer uses regexput.h only.
#pragma once

#include "regexput.h"

namespace regexput {

enum class Engine {
  Jit,          // machine code, where the library and processor support it
  Interpreter,  // the portable matcher; also the fallback when JIT compilation fails
};

// RegexCompile with a chosen engine. Asking for Jit still yields the interpreter when JIT
// compilation fails, exactly as RegexCompile does.
Regex* CompileWith(const char* expression, Engine engine);

// The engine a compiled object actually runs on.
Engine EngineOf(const Regex* regex);

}  // namespace regexput
