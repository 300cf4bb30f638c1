# Every target of ours compiles with the same warnings; the build must stay free of them.
add_library(pandev_warnings INTERFACE)
target_compile_options(pandev_warnings INTERFACE -Wall -Wextra)
