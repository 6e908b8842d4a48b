/*
 * Compresses a whole buffer in a single deflate call, so the output is sized for the worst case
 * first and cut to length afterwards.
 */
#include "platform/gzip.h"

#include <zlib.h>

namespace inc::platform {

std::optional<std::string> gzipCompress(std::string_view data) {
  z_stream z{};
  // 15 + 16: the largest window, wrapped as gzip rather than zlib.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const auto written = out.size() - z.avail_out;
  deflateEnd(&z);
  // With Z_FINISH, Z_STREAM_END means the gzip trailer was written too; any other code leaves an
  // incomplete member, which is dropped.
  if (rc != Z_STREAM_END) return std::nullopt;
  out.resize(written);
  return out;
}

}  // namespace inc::platform
