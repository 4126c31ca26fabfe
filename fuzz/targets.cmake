# kinet_fuzz_target(<name> <libraries...>): fuzz/<name>.cpp, optional seeds in fuzz/corpus/<name>/.
kinet_fuzz_target(ini_csv kinet_core)
kinet_fuzz_target(package_loader kinet_run)
kinet_fuzz_target(game_load kinet_run)
