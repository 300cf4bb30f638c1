# What scripts/run.sh builds: the main job and what the README runs beside it. CI builds the same
# list with g++ and warnings as errors (scripts/check-warnings.sh), so the two cannot drift apart.
main_targets=(pandev-frame pandev_data AfterSetup Upraise SetupSweeper)
