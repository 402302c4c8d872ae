#pragma once
// The local time zone, read once for a process that converts many times: the C library
// otherwise asks the zone's file again at every conversion to see whether it changed.

namespace host {

// Later conversions of this process use the zone as it is now. Where TZ names a zone
// already, nothing changes.
void KeepLocalTimeZone();

}  // namespace host
