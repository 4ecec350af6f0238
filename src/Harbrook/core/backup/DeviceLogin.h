#pragma once
// One login try to a device, shared by the download tasks' counted login and
// the file query's private login, and the per-device locks that guard the
// address, port and shared login fields of the device records.
//
// Address modes (DEVICE_INFO::ConnectMode):
//   0  log in to DeviceIP:Port as stored;
//   1  resolve Domain and log in to its first IPv4 address;
//   2  ask the resolve server (ServerAddr:ServerPort) for the address and port
//      of DeviceAddr / SerialNumber and log in there.
// A resolved address is taken only when it is a numeric IPv4 address of at
// most 15 characters and, from the resolve server, the port is 1..65535;
// otherwise the device keeps its old address and port and the try fails
// without a login call. Accepted values are written into the device record
// under the device's lock.
#include <cstdint>
#include <string>

#include <QString>

class QMutex;
struct DEVICE_INFO;

// Number of device lock slots (one per device slot of the data store).
constexpr int DEVICE_LOGIN_MUTEX_NUM = 1024;

// The lock of device slot 0..1023; null for any other slot. The locks are
// recursive, so a caller that holds a device's lock around a whole connect
// may pass the same lock to loginDeviceOnce.
QMutex *deviceLoginMutex(int deviceSlot);

// True for a dotted numeric IPv4 address of at most 15 characters.
bool isDeviceAddressText(const char *text);

// True for a port in 1..65535.
bool isDevicePort(uint32_t port);

// The address to reach a resolve server at: the text itself when it is a
// numeric address, else the first address the name resolves to (IPv4 first),
// at most 127 characters; empty when there is none.
std::string resolveServerAddress(const char *serverAddr);

// One login try by the device's ConnectMode (see above). loginRecord80 is the
// 80-byte login output record handed to KVX_Login_V30 (may be null);
// deviceLock may be null (then the record is read and written unguarded).
// Returns the login id, or -1 when the try failed. A device whose slot
// (DeviceID) holds an unreadable password fails without a login call. The
// device's LoginHandle and LoginShareCount are not touched.
int32_t loginDeviceOnce(DEVICE_INFO *device, void *loginRecord80, QMutex *deviceLock);

// A refusal by the recorder (as opposed to no answer): the user name or
// password is wrong, or the recorder has locked the account. Trying again
// with the same login only lengthens a lock.
bool isLoginRefusal(uint32_t code);

// What the user can do about a failed login, in words, for the codes the
// device client knows (wrong user name or password, account locked by the
// recorder); empty for any other code.
QString loginFailureReason(uint32_t code);

// " (reason)" for a failed login of the device in deviceSlot, else empty:
// what goes after the number in a failure text. A slot whose password could
// not be read (isPasswordUnreadable) gives unreadablePasswordReason(), any
// other the code's reason.
QString loginFailureSuffix(int deviceSlot, uint32_t code);

// Stored passwords that could not be deciphered (written under another key).
// Such a device has no usable login: nothing is sent to it until a password
// is entered again. The data store marks its slots as it loads them; every
// path that logs in on its own (the shared login below, the thumbnail
// thread, the reconnects of the download tasks, the device page's refresh
// of channel names) asks first. Thread-safe. The store sets a mark before
// the record it belongs to enters the slot and clears it only after that
// record has left, so a thread that copies a device and asks before and
// after the copy never sends a marked device's (empty) password.
void setPasswordUnreadable(int deviceSlot, bool unreadable);
bool isPasswordUnreadable(int deviceSlot);
// The reason a device with an unreadable password gives instead of a login
// failure: the password must be entered again.
QString unreadablePasswordReason();
