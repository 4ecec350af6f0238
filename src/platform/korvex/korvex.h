#pragma once
// Korvex: the device network SDK used to reach recorders and cameras.
//
// A client library for the recorder protocol (tools/recorder-sim/PROTOCOL.md).
// Every call is thread-safe. Failures set the calling thread's last error
// (KVX_GetLastError); a successful call sets it to 0. Handles (login ids,
// find handles, playback handles) are never reused within a process; a call
// on a stale or negative handle fails with a code.
#include <cstddef>
#include <cstdint>

#include "korvex_time.h"

// ---- Error codes -----------------------------------------------------------
enum : uint32_t {
    KVX_ERR_NONE = 0,
    KVX_ERR_PASSWORD = 1,          // user name or password wrong
    KVX_ERR_NOT_INIT = 3,          // KVX_Init not called (or after KVX_Cleanup)
    KVX_ERR_CHANNEL = 4,           // no such channel
    KVX_ERR_MAX_LINKS = 5,         // device refuses more connections
    KVX_ERR_VERSION = 6,           // protocol version mismatch
    KVX_ERR_CONNECT = 7,           // connecting to the device failed
    KVX_ERR_SEND = 8,              // sending to the device failed
    KVX_ERR_RECV = 9,              // receiving from the device failed
    KVX_ERR_TIMEOUT = 10,          // the device did not answer in time
    KVX_ERR_DATA = 11,             // malformed data from or to the device
    KVX_ERR_PARAMETER = 17,        // bad argument or stale handle
    KVX_ERR_NOT_SUPPORTED = 23,    // the device does not support this
    KVX_ERR_OPERATION = 29,        // the device could not do it
    KVX_ERR_NO_FILE = 33,          // nothing recorded in the requested span
    KVX_ERR_CREATE_FILE = 34,      // a local file could not be written
    KVX_ERR_RESOURCE = 41,         // local resources exhausted
    KVX_ERR_SDK_LIMIT = 46,        // too many logins or playbacks in this process
    KVX_ERR_USER_NOT_EXIST = 47,   // unknown or stale login id
    KVX_ERR_MAX_USERS = 52,        // the device's login limit is reached
    KVX_ERR_LOCKED = 153,          // the user is locked on the device
};

// ---- Answers of KVX_FindNextFile_V40 ---------------------------------------
enum : int32_t {
    KVX_FIND_FOUND = 1000,     // a record was written
    KVX_FIND_NONE = 1001,      // the search found nothing at all
    KVX_FIND_BUSY = 1002,      // the device is still searching; call again
    KVX_FIND_END = 1003,       // no more records
    KVX_FIND_FAILED = 1004,    // the search failed
};

// ---- Playback control commands ---------------------------------------------
enum : uint32_t {
    KVX_PLAY_START = 1,        // start streaming
    KVX_PLAY_GET_POS = 13,     // out: int32 percent 0..100, 200 = broken stream
    KVX_PLAY_SET_SPEED = 24,   // in: int32 limit in kbit/s (0 = unlimited)
    KVX_PLAY_GET_TOTAL = 27,   // out: uint64 total bytes of the span
};

enum : int32_t {
    KVX_POS_BROKEN = 200,
};

// ---- Stream callback data types ---------------------------------------------
enum : uint32_t {
    KVX_DATA_HEADER = 1,
    KVX_DATA_STREAM = 2,
};

// ---- Configuration commands --------------------------------------------------
enum : uint32_t {
    KVX_GET_CHANNEL_NAME = 1002,
    KVX_GET_PICTURE_CFG = 1040,
    KVX_GET_IPCHANNEL_CFG = 1062,
};

// ---- Records -----------------------------------------------------------------
// All records are byte-exact; fields not named are reserved and zero.
#pragma pack(push, 1)

// Login output record (80 bytes).
struct KVX_LOGIN_INFO {
    char serial[48];            // device serial number, zero-terminated
    uint8_t reserved1[4];
    uint8_t analogChannels;     // offset 52: number of analog channels
    uint8_t firstChannel;       // offset 53: number of the first analog channel
    uint8_t ipChannels;         // offset 54: number of configured IP channels
    uint8_t reserved2[25];
};

// Search condition (160 bytes).
struct KVX_SEARCH_COND {
    int32_t channel;            // 0
    int32_t fileType;           // 4: record type, 255 = all
    int32_t lockState;          // 8
    int32_t reserved1;          // 12
    uint8_t reserved2[32];      // 16
    KVX_TIME startTime;         // 48
    KVX_TIME stopTime;          // 72
    uint8_t reserved3[32];      // 96
    uint8_t streamType;         // 128: 3 main, 1 sub, 0 all
    uint8_t reserved4[31];      // 129
};

// Found-file record (188 bytes).
struct KVX_FOUND_FILE {
    char fileName[100];         // 0
    KVX_TIME startTime;         // 100
    KVX_TIME stopTime;          // 124
    uint32_t fileSize;          // 148
    uint8_t reserved1[33];      // 152
    uint8_t recordType;         // 185
    uint8_t reserved2[2];       // 186
};

// Playback condition (160 bytes).
struct KVX_PLAY_COND {
    uint8_t reserved1[40];      // 0
    int32_t channel;            // 40
    uint8_t reserved2[32];      // 44
    KVX_TIME startTime;         // 76
    KVX_TIME stopTime;          // 100
    uint8_t reserved3[7];       // 124
    uint8_t streamType;         // 131: 0 main, 1 sub
    uint8_t reserved4[28];      // 132
};

// Snapshot parameters (4 bytes).
struct KVX_SNAPSHOT_PARAM {
    uint16_t sizeCode;
    uint16_t quality;
};

// Configuration 1062: IP channels (50,792 bytes).
// IP device entry: byte 0 nonzero = present, bytes 4..19 address text.
// Stream source entry: byte 0 kind; kind 0: byte 5 IP device number (1..64);
// kind 1: byte 8 nonzero = enabled; kind 2: byte 4 nonzero = enabled.
struct KVX_IPCHANNEL_CFG {
    uint32_t size;                       // 0: 50,792
    uint8_t reserved1[12];               // 4
    uint32_t firstIpChannel;             // 16
    uint8_t reserved2[64];               // 20
    uint8_t ipDevice[64][296];           // 84
    uint8_t streamSource[64][496];       // 19,028
    uint8_t reserved3[20];               // 50,772
};

// Configuration 1002: channel name (7,752 bytes).
struct KVX_CHANNELNAME_CFG {
    uint32_t size;                       // 0: 7,752
    char name[32];                       // 4
    uint8_t reserved[7716];              // 36
};

// Configuration 1040: picture parameters (116 bytes).
struct KVX_PICTURE_CFG {
    uint32_t size;                       // 0: 116
    uint8_t reserved1;                   // 4
    uint8_t resolution;                  // 5: resolution code
    uint8_t reserved2[110];              // 6
};

#pragma pack(pop)

static_assert(sizeof(KVX_LOGIN_INFO) == 80, "login output record");
static_assert(offsetof(KVX_LOGIN_INFO, analogChannels) == 52, "analog count");
static_assert(offsetof(KVX_LOGIN_INFO, firstChannel) == 53, "first channel");
static_assert(sizeof(KVX_SEARCH_COND) == 160, "search condition");
static_assert(offsetof(KVX_SEARCH_COND, fileType) == 4, "search type");
static_assert(offsetof(KVX_SEARCH_COND, lockState) == 8, "search lock state");
static_assert(offsetof(KVX_SEARCH_COND, startTime) == 48, "search start");
static_assert(offsetof(KVX_SEARCH_COND, stopTime) == 72, "search end");
static_assert(offsetof(KVX_SEARCH_COND, streamType) == 128, "search stream");
static_assert(sizeof(KVX_FOUND_FILE) == 188, "found-file record");
static_assert(offsetof(KVX_FOUND_FILE, startTime) == 100, "found start");
static_assert(offsetof(KVX_FOUND_FILE, stopTime) == 124, "found end");
static_assert(offsetof(KVX_FOUND_FILE, fileSize) == 148, "found size");
static_assert(offsetof(KVX_FOUND_FILE, recordType) == 185, "found record type");
static_assert(sizeof(KVX_PLAY_COND) == 160, "playback condition");
static_assert(offsetof(KVX_PLAY_COND, channel) == 40, "playback channel");
static_assert(offsetof(KVX_PLAY_COND, startTime) == 76, "playback start");
static_assert(offsetof(KVX_PLAY_COND, stopTime) == 100, "playback end");
static_assert(offsetof(KVX_PLAY_COND, streamType) == 131, "playback stream");
static_assert(sizeof(KVX_SNAPSHOT_PARAM) == 4, "snapshot parameters");
static_assert(sizeof(KVX_IPCHANNEL_CFG) == 50792, "IP channel configuration");
static_assert(offsetof(KVX_IPCHANNEL_CFG, firstIpChannel) == 16, "first IP channel");
static_assert(offsetof(KVX_IPCHANNEL_CFG, ipDevice) == 84, "IP device entries");
static_assert(offsetof(KVX_IPCHANNEL_CFG, streamSource) == 19028, "stream source entries");
static_assert(sizeof(KVX_CHANNELNAME_CFG) == 7752, "channel name configuration");
static_assert(offsetof(KVX_CHANNELNAME_CFG, name) == 4, "channel name");
static_assert(sizeof(KVX_PICTURE_CFG) == 116, "picture parameters");
static_assert(offsetof(KVX_PICTURE_CFG, resolution) == 5, "resolution code");

// Stream callback: playback handle, data type (1 header, 2 data), buffer,
// length, user pointer. Runs on an SDK thread that reads only that playback
// while it streams; the thread of an ended playback may read a later one.
typedef void (*KVX_PlayDataCallBack)(int32_t playHandle, uint32_t dataType, uint8_t* buffer,
                                     uint32_t size, void* user);

extern "C" {

int KVX_Init(void);
int KVX_Cleanup(void);
uint32_t KVX_GetLastError(void);
// Text of the calling thread's last error; when errorNo is given the code is
// written there as well.
const char* KVX_GetErrorMsg(int32_t* errorNo);

int32_t KVX_Login_V30(const char* address, uint16_t port, const char* user, const char* password,
                      KVX_LOGIN_INFO* info);
int KVX_Logout_V30(int32_t loginId);
int KVX_Logout(int32_t loginId);

// Asks a resolve server for a device's address. outAddress holds 65 bytes.
int KVX_GetDVRIPByResolveSvr_EX(const char* serverAddress, uint16_t serverPort,
                                const char* deviceName, uint16_t deviceNameLength,
                                const char* serial, uint16_t serialLength, char* outAddress,
                                uint32_t* outPort);

int32_t KVX_FindFile_V40(int32_t loginId, const KVX_SEARCH_COND* cond);
int32_t KVX_FindNextFile_V40(int32_t findHandle, KVX_FOUND_FILE* data);
int KVX_FindClose_V30(int32_t findHandle);

int32_t KVX_PlayBackByTime(int32_t loginId, int32_t channel, const KVX_TIME* start,
                           const KVX_TIME* end, void* window);
int32_t KVX_PlayBackByTime_V40(int32_t loginId, const KVX_PLAY_COND* cond);
int KVX_SetPlayDataCallBack_V40(int32_t playHandle, KVX_PlayDataCallBack callback, void* user);
int KVX_SetPlayDataCallBack(int32_t playHandle, KVX_PlayDataCallBack callback, void* user);
int KVX_PlayBackControl_V40(int32_t playHandle, uint32_t command, const void* inBuffer,
                            uint32_t inLength, void* outBuffer, uint32_t* outLength);
int KVX_PlayBackControl(int32_t playHandle, uint32_t command, uint32_t inValue,
                        uint32_t* outValue);
int KVX_StopPlayBack(int32_t playHandle);

int KVX_GetDVRConfig(int32_t loginId, uint32_t command, int32_t channel, void* outBuffer,
                     uint32_t outSize, uint32_t* returnedSize);
int KVX_CaptureJPEGPicture(int32_t loginId, int32_t channel, const KVX_SNAPSHOT_PARAM* para,
                           const char* path);

}  // extern "C"
