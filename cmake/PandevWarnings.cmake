# Every target of ours compiles with the same warnings; the build must stay free of them.
# CI turns them into errors, so that a warning a newcomer's build would print fails the run.
option(PANDEV_WARNINGS_AS_ERRORS "Fail the build on any compiler warning" OFF)
add_library(pandev_warnings INTERFACE)
target_compile_options(pandev_warnings INTERFACE -Wall -Wextra $<$<BOOL:${PANDEV_WARNINGS_AS_ERRORS}>:-Werror>)
