// quorvel-cli: the resolver for the command line and for scripts.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/console.h"
#include "platform/messages.h"

int main(int argc, char** argv) {
  namespace platform = quorvel::platform;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const platform::MessageCatalog catalog =
      platform::OpenMessageCatalog("quorvel-cli", QUORVEL_LOCALE_DIR);
  const quorvel::cli::Console console{
      .in = std::cin,
      .out = std::cout,
      .err = std::cerr,
      .argumentCodePage = platform::ArgumentCodePage(),
      // The console's code pages, also when a stream is redirected to a file or a pipe; without
      // a console they are 0, the ANSI code page.
      .inputCodePage = platform::GetConsoleCP(),
      .outputCodePage = platform::GetConsoleOutputCP(),
      .errorIsTerminal = platform::IsConsole(platform::StandardStream::kError),
      .translate = [&catalog](
                       unsigned id,
                       const char* english) { return platform::CatalogText(catalog, id, english); },
  };
  return quorvel::cli::RunCli(args, console);
}
