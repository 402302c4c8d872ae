#include "host/time_zone.h"

#include <stdlib.h>
#include <time.h>

namespace host {

void KeepLocalTimeZone() {
  // The C library reads the zone again only when TZ changes; unset, it is the system's file,
  // which this names the same way.
  if (::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
  ::tzset();
}

}  // namespace host
