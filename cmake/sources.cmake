# The bridge's sources but its entry point, for the program, the tests and
# the fuzz targets alike. MARVEK_SOURCE_ROOT is the project's top folder.
set(MARVEK_CORE_SOURCES
  src/bridge/bridge.cpp
  src/bridge/check.cpp
  src/bridge/dispatch.cpp
  src/bridge/keeping.cpp
  src/bridge/start_directory.cpp
  src/bonanza/check.cpp
  src/bridge/wake.cpp
  src/bonanza/dialect.cpp
  src/bonanza/output.cpp
  src/config/settings.cpp
  src/engine/channel.cpp
  src/exchange/command_file.cpp
  src/exchange/game_record.cpp
  src/exchange/reply_file.cpp
  src/exchange/transcript.cpp
  src/records/csa_writer.cpp
  src/records/engine_view.cpp
  src/records/keeper.cpp
  src/records/kif_writer.cpp
  src/records/page.cpp
  src/records/record_name.cpp
  src/records/record_reader.cpp
  src/text/format.cpp
  src/text/sink.cpp
  src/text/text_file.cpp
  src/text/utf8.cpp
  src/usi/check.cpp
  src/usi/dialect.cpp
  src/usi/game.cpp
  src/usi/handshake.cpp
  src/usi/options.cpp
  src/usi/program.cpp
  src/usi/record.cpp
  src/usi/session.cpp
  src/usi/start.cpp
)
set(MARVEK_PLATFORM_POSIX_SOURCES
  src/platform/clock.posix.cpp
  src/platform/file.posix.cpp
  src/platform/notice.posix.cpp
  src/platform/pipe.posix.cpp
  src/platform/process.posix.cpp
  src/platform/wake.posix.cpp
)
set(MARVEK_PLATFORM_WIN32_SOURCES
  src/platform/clock.win32.cpp
  src/platform/file.win32.cpp
  src/platform/notice.win32.cpp
  src/platform/pipe.win32.cpp
  src/platform/process.win32.cpp
  src/platform/wake.win32.cpp
)
list(TRANSFORM MARVEK_CORE_SOURCES PREPEND ${MARVEK_SOURCE_ROOT}/)
list(TRANSFORM MARVEK_PLATFORM_POSIX_SOURCES PREPEND ${MARVEK_SOURCE_ROOT}/)
list(TRANSFORM MARVEK_PLATFORM_WIN32_SOURCES PREPEND ${MARVEK_SOURCE_ROOT}/)
