#include "console/files/host_errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace pagewerk {
namespace {

struct ErrorCase {
  int error;
  HostAccess access;
  std::int16_t failure;
};

TEST(HostErrors, EachRefusalHasItsNumber) {
  using A = HostAccess;
  const ErrorCase cases[] = {
      {ENOENT, A::openInput, 53},   {ENOENT, A::openOutput, 76},  {ENOENT, A::openBinary, 76},
      {ENOTDIR, A::openInput, 76},  {EACCES, A::openInput, 75},   {EACCES, A::openOutput, 75},
      {EACCES, A::openBinary, 75},  {EISDIR, A::openOutput, 75},  {EPERM, A::openInput, 75},
      {EWOULDBLOCK, A::openOutput, 70}, {ETXTBSY, A::openOutput, 70}, {EROFS, A::openOutput, 70},
      {EROFS, A::write, 70},        {ENOSPC, A::write, 61},       {ENOSPC, A::close, 61},
      {EDQUOT, A::write, 61},       {EFBIG, A::write, 61},        {ENOSPC, A::openOutput, 67},
      {EIO, A::read, 57},           {EIO, A::write, 57},          {EIO, A::openInput, 57},
      {ENXIO, A::openInput, 68},    {ENOMEDIUM, A::openInput, 71}, {EMEDIUMTYPE, A::read, 72},
      // No descriptor left: too many files at every open and directory search.
      {EMFILE, A::openInput, 67},   {EMFILE, A::openOutput, 67},  {EMFILE, A::openBinary, 67},
      {EMFILE, A::search, 67},      {ENFILE, A::openInput, 67},   {ENFILE, A::openBinary, 67},
      // A symbolic link that leads out of the drive: an access error.
      {EXDEV, A::openInput, 75},    {EXDEV, A::openOutput, 75},   {EXDEV, A::search, 75},
      // Any other refusal: by the kind of open, or an access error for a read or write.
      {EINVAL, A::openInput, 53},   {EINVAL, A::openOutput, 67},  {EINVAL, A::openBinary, 75},
      {ENOSPC, A::openInput, 53},   {EBADF, A::read, 75},         {EBADF, A::write, 75},
      {EINVAL, A::close, 75},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(std::string(std::strerror(c.error)) + ", access " + std::to_string(static_cast<int>(c.access)));
    EXPECT_EQ(failureForHostError(c.error, c.access), c.failure);
  }
  EXPECT_EQ(failureForOtherRefusal(A::openInput), 53);
  EXPECT_EQ(failureForOtherRefusal(A::openOutput), 67);
  EXPECT_EQ(failureForOtherRefusal(A::openBinary), 75);
}

}  // namespace
}  // namespace pagewerk
