// Stand-in for the running of server pages while its source is not
// written: the page is written to the stream as it is.
#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"
#include "converter/v7builder/ServerScripts.h"

void f_run_server_scripts(const String& page, RawFile& stream, bool, Error&) {
  String copy(page);
  copy.select_all();
  if (copy.nb_bytes() != 0) stream.Write(copy.get_buffer(), copy.nb_bytes());
}
