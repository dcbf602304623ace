#pragma once

#include <cstdint>

// The worker's task numbers. A page registers the bodies of the tasks it
// runs in the controller's task table (pagekit/TaskTable.h).
namespace tasks {
inline constexpr int32_t kArrivalRefresh = 2;
inline constexpr int32_t kRemovalRefresh = 3;
inline constexpr int32_t kSwitchDevice = 4;
inline constexpr int32_t kDeviceReady = 5;
inline constexpr int32_t kUploadKeyMap = 6;
inline constexpr int32_t kSendLightMode = 7;
inline constexpr int32_t kFactoryReset = 10;
inline constexpr int32_t kSoftwareCheck = 11;
inline constexpr int32_t kFirmwareCheck = 12;
inline constexpr int32_t kSoftwareDownload = 13;
inline constexpr int32_t kFirmwareDownload = 14;
} // namespace tasks
