# kinet_fuzz_target(<name> [CORPUS <folders...>] LIBS <libraries...>): fuzz/<name>.cpp,
# inputs in fuzz/corpus/<folder>/ and generated seeds in <build>/fuzz/seeds/<folder>/.
kinet_fuzz_target(ini_csv LIBS kinet_core)
kinet_fuzz_target(package_loader LIBS kinet_run)
kinet_fuzz_target(game_load CORPUS package_loader game_load LIBS kinet_run)
kinet_fuzz_target(image_decode LIBS kinet_graphics)
kinet_fuzz_target(sound_decode LIBS kinet_audio)
kinet_fuzz_target(json LIBS kinet_core)
kinet_fuzz_target(playback LIBS kinet_input)
kinet_fuzz_target(save_game LIBS kinet_pkgbuild)
kinet_fuzz_target(vector_data LIBS kinet_resources)
kinet_fuzz_target(js_text LIBS kinet_js)
kinet_fuzz_target(debug_protocol LIBS kinet_pkgbuild)
kinet_fuzz_target(net_packets LIBS kinet_net)
