#pragma once
// Every class the program's jobs create by name: the ones a setup would register.

namespace frame {

void registerProgramClasses();

} // namespace frame
