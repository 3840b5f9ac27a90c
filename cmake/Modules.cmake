# Modules (Qt plugins) beside the program file, loaded when first used (app/module_loader.h),
# so that what most runs never need is not loaded at start. Each carries its own copies of
# the few helpers it uses; --no-undefined makes a helper missing from a list a link error
# here, not a failure to load at the user's first press.

# The progress chart, loaded at the first press of the chart button: the program itself does
# not link Qt Charts, so neither it nor Qt OpenGL is loaded at start.
add_library(numora_chart MODULE
  app/chart_module.h app/chart_plugin.cpp app/progress_chart.cpp app/progress_chart.h
  widgets/flat_style.cpp widgets/flat_style.h platform/fonts.cpp platform/fonts.h)
target_include_directories(numora_chart PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(numora_chart PRIVATE -Wall -Wextra)
target_link_libraries(numora_chart PRIVATE numora_core Qt6::Widgets Qt6::Charts)
target_link_options(numora_chart PRIVATE -Wl,--no-undefined -Wl,--as-needed)
set_target_properties(numora_chart PROPERTIES
  OUTPUT_NAME numora_chart LIBRARY_OUTPUT_DIRECTORY ${NUMORA_RUN_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# The core is linked into the modules too.
set_target_properties(numora_core PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The sound output on PulseAudio, loaded at the first sound (ModuleSound in
# app/sound_module.h). The tests and benchmarks of the sound link PulseSound from numora.
add_library(numora_sound MODULE
  app/sound_module.h app/sound_plugin.cpp platform/sound.cpp platform/sound.h
  platform/pulse_output.cpp platform/pulse_output.h platform/wave_file.cpp platform/wave_file.h)
target_include_directories(numora_sound PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(numora_sound PRIVATE -Wall -Wextra)
target_link_libraries(numora_sound PRIVATE numora_core Qt6::Widgets PkgConfig::PULSE)
target_link_options(numora_sound PRIVATE -Wl,--no-undefined -Wl,--as-needed)
set_target_properties(numora_sound PROPERTIES
  OUTPUT_NAME numora_sound LIBRARY_OUTPUT_DIRECTORY ${NUMORA_RUN_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The program reaches both through their interfaces alone: --as-needed leaves out the
# libraries numora's link interface names that the program's own code never calls (PulseAudio).
target_link_options(Train PRIVATE -Wl,--as-needed)
# The run folder is complete only with the modules in it.
add_dependencies(Train numora_chart numora_sound)

# The same chart linked straight into the tests and benchmarks that look inside it: a Qt
# static plugin, which the module loader finds before looking for the file
# (Q_IMPORT_PLUGIN(ChartPlugin) in the program that links it).
add_library(numora_chart_linked STATIC EXCLUDE_FROM_ALL
  app/chart_plugin.cpp app/progress_chart.cpp app/progress_chart.h)
target_compile_definitions(numora_chart_linked PRIVATE QT_STATICPLUGIN)
target_link_libraries(numora_chart_linked PUBLIC numora Qt6::Charts)
