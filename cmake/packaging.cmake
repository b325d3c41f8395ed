# Install rules and packages: `cmake --install` and the `package` target (CPack).
#   Linux:   the GNU layout: bin/quorvel, the desktop entry, the icons, the AppStream metadata, the
#            manual pages (in English and in simplified Chinese), the command line's translations,
#            the copyright file, the changelog and the command line's bash
#            completion; `package` makes two Debian packages, quorvel-cli and quorvel (below).
#   Windows: quorvel.exe with a short text file beside it; `package` makes a .zip. The build also
#            makes packaging/quorvel_close_window.exe, which the package check uses (not shipped).
# A command-line program (target quorvel-cli) is installed beside the window program when the
# build has one; on Linux it is a package of its own. The packages hold the programs of this
# build tree stripped of their debugging information (CPACK_STRIP_FILES, as
# `cmake --install --strip`): the objects the tests ran against.
include(GNUInstallDirs)

set(QUORVEL_MAINTAINER "Quorvel developers <quorvel@example.org>")
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(programs quorvel)
if(TARGET quorvel-cli)
  list(APPEND programs quorvel-cli)
endif()

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)

if(WIN32)
  # Everything in one folder: the user unpacks it anywhere and starts quorvel.exe.
  install(TARGETS ${programs} RUNTIME DESTINATION .)
  string(LENGTH "Quorvel ${PROJECT_VERSION} for Windows" rule_length)
  string(REPEAT "=" ${rule_length} QUORVEL_README_RULE)
  set(QUORVEL_README_CLI "")
  if(TARGET quorvel-cli)
    set(QUORVEL_README_CLI
        "\nquorvel-cli.exe does the same in a command prompt.\n")
  endif()
  set(QUORVEL_LICENCE "${licence}")
  configure_file(${packaging_dir}/windows/README.txt.in ${packaging_out}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${packaging_out}/README.txt DESTINATION .)

  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(windows_arch win32)
  else()
    set(windows_arch win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quorvel-${PROJECT_VERSION}-${windows_arch})

  # Not shipped: the helper with which scripts/check-packages.sh closes the packaged program's
  # window under Wine, as the window's close box would.
  add_executable(quorvel_close_window ${packaging_dir}/windows/close_window.cpp)
  set_target_properties(quorvel_close_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${packaging_out})
else()
  # Two Debian packages from the one build, each a CPack component:
  #   quorvel-cli (component cli): the command line, its manual page and bash completion; it
  #     links neither Qt nor any display library, so that a server can have it without a desktop;
  #   quorvel (component app): the window, its desktop entry, icons, AppStream metadata and
  #     manual page; it recommends quorvel-cli.
  # Each has its own /usr/share/doc/<package> with the copyright file and the changelog.
  set(id ${QUORVEL_DESKTOP_ID})
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(FILES ${packaging_dir}/linux/${id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT app)
  install(FILES ${packaging_dir}/linux/${id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT app)
  foreach(size 16 32 48)
    install(FILES ${PROJECT_SOURCE_DIR}/src/app/res/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${id}.png COMPONENT app)
  endforeach()
  if(TARGET quorvel-cli)
    install(TARGETS quorvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
    # The bash completion, where bash-completion loads it by the program's name.
    install(FILES ${packaging_dir}/linux/quorvel-cli.bash
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME quorvel-cli
            COMPONENT cli)
  endif()

  # The changelog and the metadata name the version being packaged.
  file(STRINGS ${packaging_dir}/linux/changelog changelog_top LIMIT_COUNT 1)
  file(READ ${packaging_dir}/linux/${id}.metainfo.xml metainfo)
  if(NOT changelog_top MATCHES "^quorvel \\(${PROJECT_VERSION}\\) " OR
     NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "packaging/linux: add version ${PROJECT_VERSION} to the top of changelog "
                        "and to the releases of ${id}.metainfo.xml")
  endif()

  # The copyright file in Debian's machine-readable format, its licence text taken from LICENSE.
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
  set(holder "${CMAKE_MATCH_1}")
  string(FIND "${licence}" "Permission is hereby granted" start)
  string(SUBSTRING "${licence}" ${start} -1 permission)
  string(STRIP "${permission}" permission)
  string(REPLACE "\n\n" "\n.\n" permission "${permission}")
  string(REPLACE "\n" "\n " permission "${permission}")
  file(WRITE ${packaging_out}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: Quorvel\n"
       "Upstream-Contact: ${QUORVEL_MAINTAINER}\n"
       "\n"
       "Files: *\n"
       "Copyright: ${holder}\n"
       "License: MIT\n"
       "\n"
       "License: MIT\n"
       " ${permission}\n")
  # The changelog (of the one source both packages are built from) and a manual page for each
  # program that has one (packaging/linux/<program>.1.in), compressed as Debian wants them:
  # gzip -9, without name or time.
  configure_file(${packaging_dir}/linux/changelog ${packaging_out}/changelog COPYONLY)
  set(compressed changelog)
  set(package_of_quorvel app)
  set(package_of_quorvel-cli cli)
  # The pages in simplified Chinese (packaging/linux/zh_CN/) go where man finds them under a
  # zh_CN locale.
  foreach(program IN LISTS programs)
    foreach(language "" zh_CN)
      set(page ${language}/${program}.1)
      string(REGEX REPLACE "^/" "" page "${page}")
      if(EXISTS ${packaging_dir}/linux/${page}.in)
        configure_file(${packaging_dir}/linux/${page}.in ${packaging_out}/${page} @ONLY)
        list(APPEND compressed ${page})
        string(REGEX REPLACE "^/" "" section_dir "${language}/man1")
        install(FILES ${packaging_out}/${page}.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/${section_dir}
                COMPONENT ${package_of_${program}})
      endif()
    endforeach()
  endforeach()
  foreach(file IN LISTS compressed)
    execute_process(COMMAND gzip -9nf ${file} WORKING_DIRECTORY ${packaging_out}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file}: ${failed}")
    endif()
  endforeach()
  install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel COMPONENT app)
  if(TARGET quorvel-cli)
    install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel-cli COMPONENT cli)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SOURCE quorvel)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Each package's summary is the first line of its own description; hence no
  # CPACK_PACKAGE_DESCRIPTION_SUMMARY, which CPackDeb would put before both. A binary package has
  # no field for a translated description (Debian's translations live in the archive), so each
  # long description ends with a paragraph in simplified Chinese.

  set(CPACK_DEBIAN_APP_PACKAGE_NAME quorvel)
  set(CPACK_DEBIAN_APP_PACKAGE_SHLIBDEPS ON)
  # What the libraries do not show: a font for the window's Chinese texts, xdg-open, through
  # which Qt hands an address to the browser, and Qt's Wayland platform plugin, with which the
  # window runs in a Wayland session (without it Qt falls back on X11 through XWayland; its X11
  # plugin comes with libqt6gui6). The command line comes along unless recommendations are
  # refused, as it did when it was part of this package.
  set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS
      "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, xdg-utils, qt6-wayland")
  if(TARGET quorvel-cli)
    string(APPEND CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS ", quorvel-cli")
  endif()
  set(CPACK_DEBIAN_APP_DESCRIPTION
      "download address finder for cloud-storage share pages
Quorvel turns the address of a public share page of a cloud-storage service
into the direct download address of the shared file. It is one small window:
put the share address in, press the button, then copy the download address to
the clipboard or open it in the web browser, which starts the download.
Quorvel keeps no files, no settings and no log.
.
The command-line program, for terminals and scripts, is in quorvel-cli.
.
Quorvel 把网盘公开分享页面的地址变成所分享文件的直接下载地址：一个小窗口，
填入分享地址，按下按钮，再把下载地址复制到剪贴板或在浏览器中打开。
命令行程序在 quorvel-cli 中。")

  set(CPACK_DEBIAN_CLI_PACKAGE_NAME quorvel-cli)
  # Its dependencies are the libraries it links (libcurl, Duktape, the C and C++ runtimes): no Qt,
  # no display and no fonts. aria2 and curl are the download managers it hands downloads to.
  set(CPACK_DEBIAN_CLI_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS "aria2, curl")
  # /usr/bin/quorvel-cli and its manual page and completion were in quorvel up to 0.1.0; they
  # moved here in 0.2.0, so this package takes them over from an older quorvel (Debian policy
  # 7.6.1). The version is the one of the move and stays so in later releases.
  set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "quorvel (<< 0.2.0)")
  set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "quorvel (<< 0.2.0)")
  set(CPACK_DEBIAN_CLI_DESCRIPTION
      "download addresses of cloud-storage share pages, on the command line
quorvel-cli turns the address of each public share page of a cloud-storage
service into the shared file's name, size, md5 and direct download address,
as text, as JSON, or as input for aria2 or curl. It can hand each download to
a running aria2 over JSON-RPC, with the headers the download needs, and follow
it to its end. It needs no desktop.
.
The window program is in quorvel.
.
quorvel-cli 把每个网盘公开分享页面的地址变成所分享文件的文件名、大小、MD5
和直接下载地址，以文本、JSON 或 aria2、curl 的输入写出；它的消息、帮助和
手册页有简体中文版。窗口程序在 quorvel 中。")
endif()

include(CPack)
