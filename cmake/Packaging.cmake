# Install rules and the two Debian packages that scripts/package.sh builds: numora (the
# drill program, its banks and the teacher's console) and numora-server (numora-admin and
# the SQL files, for the school's database server). Every install rule names its component,
# and CPack makes one package of each.
#
# Installed, the program keeps the shape it has in the build folder: /usr/lib/numora/Train
# beside sound/, with data and job as links into /var/lib/numora/, so it still finds
# everything from the folder of its own file. What lives under /var/lib/numora belongs to
# the users, not to dpkg: the package ships the pristine banks in /usr/share/numora/data
# and its postinst puts them in place, so an upgrade never overwrites an edited self-made
# bank and a removal keeps every record.

option(NUMORA_PACKAGING "Add the install rules and the Debian package" OFF)

if(NUMORA_BUILD_TESTS)
  # Builds its own package in the build folder and reads it back without installing it.
  add_test(NAME package
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/check_package.sh
                   ${CMAKE_BINARY_DIR}/package-test)
  set_tests_properties(package PROPERTIES LABELS package TIMEOUT 1500 RUN_SERIAL TRUE)
endif()

if(NOT NUMORA_PACKAGING)
  return()
endif()

set(NUMORA_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(NUMORA_STAGE_DIR ${CMAKE_BINARY_DIR}/package-files)
set(NUMORA_APP_ID example.numora.Numora)
set(NUMORA_TEACHER_ID example.numora.Teacher)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(NUMORA_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(TARGETS Train RUNTIME DESTINATION lib/numora COMPONENT numora)
# The teacher's console needs nothing beside it: it reads /etc/numora/numora.conf directly.
install(TARGETS numora-teacher RUNTIME DESTINATION bin COMPONENT numora)
install(TARGETS numora-admin RUNTIME DESTINATION bin COMPONENT server)
# The modules beside the program, which loads them from its own folder. dpkg-shlibdeps reads
# every ELF file of the package, so the modules' Qt Charts and PulseAudio are in Depends
# although the program does not link them.
install(TARGETS numora_chart numora_sound LIBRARY DESTINATION lib/numora COMPONENT numora
        PERMISSIONS ${NUMORA_FILE_PERMISSIONS})
# Stripped as Debian's own packages are (dh_strip): CPack's plain strip keeps .comment.
foreach(pair "numora|lib/numora/Train" "numora|lib/numora/libnumora_chart.so"
             "numora|lib/numora/libnumora_sound.so" "numora|bin/numora-teacher"
             "server|bin/numora-admin")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 file)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component})
endforeach()
install(DIRECTORY sound/ DESTINATION lib/numora/sound COMPONENT numora
        FILE_PERMISSIONS ${NUMORA_FILE_PERMISSIONS} FILES_MATCHING PATTERN "*.wav")
install(DIRECTORY data/ DESTINATION share/numora/data COMPONENT numora
        FILE_PERMISSIONS ${NUMORA_FILE_PERMISSIONS} FILES_MATCHING PATTERN "*.tm" PATTERN "*.da")
# numora-admin init looks here (/usr/bin/../share/numora-server/sql) for the files it
# applies in the order of their numbers.
install(DIRECTORY server/sql/ DESTINATION share/numora-server/sql COMPONENT server
        FILE_PERMISSIONS ${NUMORA_FILE_PERMISSIONS} FILES_MATCHING PATTERN "[0-9][0-9][0-9]_*.sql")

# The links are made here and installed as links; their targets exist only once the
# postinst has run.
file(MAKE_DIRECTORY ${NUMORA_STAGE_DIR}/links)
file(CREATE_LINK /var/lib/numora/data ${NUMORA_STAGE_DIR}/links/data SYMBOLIC)
file(CREATE_LINK /var/lib/numora/job ${NUMORA_STAGE_DIR}/links/job SYMBOLIC)
file(CREATE_LINK ../lib/numora/Train ${NUMORA_STAGE_DIR}/links/numora SYMBOLIC)
install(FILES ${NUMORA_STAGE_DIR}/links/data ${NUMORA_STAGE_DIR}/links/job DESTINATION lib/numora
        COMPONENT numora)
install(FILES ${NUMORA_STAGE_DIR}/links/numora DESTINATION bin COMPONENT numora)

# The settings: one account, one pupil, and in the network edition the pupils' password for
# the school's server. A conffile, so an administrator's edit outlives upgrades; the program
# finds it beside itself through the link. Shipped readable by root alone, never by every
# account, even for the moment between unpacking and the postinst, which gives it to the
# group users.
install(FILES ${NUMORA_PACKAGING_DIR}/numora.conf DESTINATION /etc/numora COMPONENT numora
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
file(CREATE_LINK /etc/numora/numora.conf ${NUMORA_STAGE_DIR}/links/numora.conf SYMBOLIC)
install(FILES ${NUMORA_STAGE_DIR}/links/numora.conf DESTINATION lib/numora COMPONENT numora)
install(FILES ${NUMORA_PACKAGING_DIR}/numora.lintian-overrides DESTINATION share/lintian/overrides
        RENAME numora COMPONENT numora PERMISSIONS ${NUMORA_FILE_PERMISSIONS})

install(FILES ${NUMORA_PACKAGING_DIR}/${NUMORA_APP_ID}.desktop
              ${NUMORA_PACKAGING_DIR}/${NUMORA_TEACHER_ID}.desktop
        DESTINATION share/applications COMPONENT numora PERMISSIONS ${NUMORA_FILE_PERMISSIONS})
install(FILES ${NUMORA_PACKAGING_DIR}/${NUMORA_APP_ID}.metainfo.xml DESTINATION share/metainfo
        COMPONENT numora PERMISSIONS ${NUMORA_FILE_PERMISSIONS})

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(NUMORA_ICON_SIZES 16 32 48 64 128 256)
set(NUMORA_ICONS)
foreach(size IN LISTS NUMORA_ICON_SIZES)
  list(APPEND NUMORA_ICONS ${NUMORA_STAGE_DIR}/hicolor/${size}x${size}/apps/numora.png)
endforeach()
add_custom_command(
  OUTPUT ${NUMORA_ICONS}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make_icon.py
          --hicolor ${NUMORA_STAGE_DIR}/hicolor
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make_icon.py
  COMMENT "Drawing the menu icons"
  VERBATIM)

# Debian wants these compressed with gzip -9n (no name, no time stamp).
set(NUMORA_GZIPPED)
foreach(pair "numora.1|numora.1.gz" "numora-teacher.1|numora-teacher.1.gz"
             "numora-admin.1|numora-admin.1.gz" "changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(
    OUTPUT ${NUMORA_STAGE_DIR}/${output}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${NUMORA_PACKAGING_DIR}/${source}
            ${NUMORA_STAGE_DIR}/${output}
    DEPENDS ${NUMORA_PACKAGING_DIR}/${source}
    VERBATIM)
  list(APPEND NUMORA_GZIPPED ${NUMORA_STAGE_DIR}/${output})
endforeach()
add_custom_target(package_files ALL DEPENDS ${NUMORA_ICONS} ${NUMORA_GZIPPED})

install(DIRECTORY ${NUMORA_STAGE_DIR}/hicolor DESTINATION share/icons COMPONENT numora
        FILE_PERMISSIONS ${NUMORA_FILE_PERMISSIONS})
install(FILES ${NUMORA_STAGE_DIR}/numora.1.gz ${NUMORA_STAGE_DIR}/numora-teacher.1.gz
        DESTINATION share/man/man1 COMPONENT numora PERMISSIONS ${NUMORA_FILE_PERMISSIONS})
install(FILES ${NUMORA_STAGE_DIR}/numora-admin.1.gz DESTINATION share/man/man1
        COMPONENT server PERMISSIONS ${NUMORA_FILE_PERMISSIONS})
# Both packages come from one source, so they carry the same changelog and copyright.
foreach(component numora server)
  set(package numora)
  if(component STREQUAL server)
    set(package numora-server)
  endif()
  install(FILES ${NUMORA_STAGE_DIR}/changelog.gz ${NUMORA_PACKAGING_DIR}/copyright
          DESTINATION share/doc/${package} COMPONENT ${component}
          PERMISSIONS ${NUMORA_FILE_PERMISSIONS})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL numora server)
set(CPACK_PACKAGE_NAME numora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Numora developers")
set(CPACK_PACKAGE_CONTACT "The Numora developers <maintainers@numora.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.numora.example/")
# The libraries come from dpkg-shlibdeps. What is only opened at run time is named here: the
# fonts, by name, and Qt SQL's PostgreSQL driver, a plugin that dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Each description's first line is its summary (no CPACK_PACKAGE_DESCRIPTION_SUMMARY, which
# CPack would put in front of both).
set(CPACK_DEBIAN_NUMORA_PACKAGE_NAME numora)
set(CPACK_DEBIAN_NUMORA_DESCRIPTION
    "arithmetic drill for primary-school pupils
Numora poses arithmetic questions from question banks, one at a time, with a
Chinese user interface. A pupil picks one of twelve ranges (addition and
subtraction, times tables, multiplication and division, mixed operations,
decimals, a self-made bank), a fixed time or a fixed number of questions, and
answers; each answer is judged at once with a sound, and each finished drill is
saved as a training record. Parents and teachers read the records in a viewer
and write the self-made bank in an editor.

Every account on the computer can drill, and all records are kept in
/var/lib/numora/job, where no account can delete another's. As set in
/etc/numora/numora.conf, each account drills as the pupil of its login name,
with its records in a folder of its own there.

In a school, numora.conf can name the school's Numora server (package
numora-server): the pupils' drills then go to its PostgreSQL database too, and
the teacher's console numora-teacher shows each class's results.")
set(CPACK_DEBIAN_NUMORA_PACKAGE_DEPENDS
    "fonts-arphic-ukai, fonts-arphic-uming, fonts-wqy-zenhei, libqt6sql6-psql")
set(CPACK_DEBIAN_NUMORA_PACKAGE_CONTROL_EXTRA
    ${NUMORA_PACKAGING_DIR}/postinst ${NUMORA_PACKAGING_DIR}/postrm ${NUMORA_PACKAGING_DIR}/conffiles)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME numora-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SOURCE numora)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "school server of the Numora arithmetic drill
A school's Numora server keeps its classes, its pupils and every drill of the
pupils' Numora programs in a PostgreSQL database, where the teachers' consoles
read them.

This package holds numora-admin, which creates and updates the database's
schema from the SQL files shipped here, makes the roles of the pupils'
computers and of the teachers, imports class rosters from CSV files and
exports a class's results.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "postgresql, libqt6sql6-psql")
include(CPack)
