#pragma once
// The part of ONNX Runtime's C function table (API version 24) that the scanner uses.
//
// The runtime hands out one table of function pointers; its order is fixed by the
// runtime's ABI, new entries only ever being appended. Entries we do not call are
// kept as opaque pointers so that every entry we do call sits at its own index;
// the index of each entry is written beside it and checked below.
#include <cstddef>
#include <cstdint>

namespace wendloft::ort {

inline constexpr std::uint32_t API_VERSION = 24;

struct Status;
struct Env;
struct Session;
struct SessionOptions;
struct RunOptions;
struct Value;
struct MemoryInfo;
struct TensorTypeAndShapeInfo;

// The runtime's allocator interface (only its default instance is used, to free names).
struct Allocator {
  std::uint32_t version;
  void* (*alloc)(Allocator* self, std::size_t size);
  void (*free)(Allocator* self, void* pointer);
  const MemoryInfo* (*info)(const Allocator* self);
};

enum LoggingLevel : int { LOG_VERBOSE = 0, LOG_INFO = 1, LOG_WARNING = 2, LOG_ERROR = 3, LOG_FATAL = 4 };
enum ElementType : int { ELEMENT_UNDEFINED = 0, ELEMENT_FLOAT = 1, ELEMENT_INT64 = 7 };
enum ValueKind : int { VALUE_UNKNOWN = 0, VALUE_TENSOR = 1 };
enum AllocatorKind : int { DEVICE_ALLOCATOR = 0, ARENA_ALLOCATOR = 1 };
enum MemoryKind : int { MEMORY_DEFAULT = 0 };
enum ErrorCode : int { ERROR_OK = 0, ERROR_FAIL = 1, ERROR_INVALID_ARGUMENT = 2, ERROR_NO_SUCHFILE = 3 };

// A null status means success; a status must be released after reading it.
using StatusPtr = Status*;

// The runtime's path character: UTF-16 on Windows, UTF-8 bytes elsewhere; the same
// as a std::filesystem::path's, so a path's c_str() is passed as it is.
#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

struct Api {
  StatusPtr (*CreateStatus)(int code, const char* message);                                       // 0
  int (*GetErrorCode)(const Status* status);                                                      // 1
  const char* (*GetErrorMessage)(const Status* status);                                           // 2
  StatusPtr (*CreateEnv)(int logging_level, const char* log_id, Env** out);                        // 3
  void* unused_4_5[2];                     // custom-logger env, telemetry on                       4-5
  StatusPtr (*DisableTelemetryEvents)(const Env* env);                                            // 6
  StatusPtr (*CreateSession)(const Env* env, const PathChar* model_path, const SessionOptions* options,
                             Session** out);                                                      // 7
  void* unused_8;                          // session from memory                                   8
  StatusPtr (*Run)(Session* session, const RunOptions* run_options, const char* const* input_names,
                   const Value* const* inputs, std::size_t input_count, const char* const* output_names,
                   std::size_t output_count, Value** outputs);                                    // 9
  StatusPtr (*CreateSessionOptions)(SessionOptions** out);                                        // 10
  void* unused_11_16[6];                   // optimised-model path ... memory pattern on           11-16
  StatusPtr (*DisableMemPattern)(SessionOptions* options);                                        // 17
  void* unused_18_23[6];                   // CPU arena, session log settings, graph level         18-23
  StatusPtr (*SetIntraOpNumThreads)(SessionOptions* options, int threads);                        // 24
  StatusPtr (*SetInterOpNumThreads)(SessionOptions* options, int threads);                        // 25
  void* unused_26_29[4];                   // custom operator domains and libraries                26-29
  StatusPtr (*SessionGetInputCount)(const Session* session, std::size_t* out);                    // 30
  StatusPtr (*SessionGetOutputCount)(const Session* session, std::size_t* out);                   // 31
  void* unused_32_35[4];                   // initializer count, type infos                        32-35
  StatusPtr (*SessionGetInputName)(const Session* session, std::size_t index, Allocator* allocator,
                                   char** out);                                                   // 36
  StatusPtr (*SessionGetOutputName)(const Session* session, std::size_t index, Allocator* allocator,
                                    char** out);                                                  // 37
  void* unused_38_48[11];                  // initializer name, run options, allocated tensors     38-48
  StatusPtr (*CreateTensorWithDataAsOrtValue)(const MemoryInfo* info, void* data, std::size_t data_bytes,
                                              const std::int64_t* shape, std::size_t shape_length,
                                              int element_type, Value** out);                     // 49
  StatusPtr (*IsTensor)(const Value* value, int* out);                                            // 50
  StatusPtr (*GetTensorMutableData)(Value* value, void** out);                                    // 51
  void* unused_52_59[8];                   // string tensors, type-info casts, shape building      52-59
  StatusPtr (*GetTensorElementType)(const TensorTypeAndShapeInfo* info, int* out);                // 60
  void* unused_61_63[3];                   // dimension queries                                    61-63
  StatusPtr (*GetTensorShapeElementCount)(const TensorTypeAndShapeInfo* info, std::size_t* out);  // 64
  StatusPtr (*GetTensorTypeAndShape)(const Value* value, TensorTypeAndShapeInfo** out);           // 65
  void* unused_66;                         // type info of a value                                 66
  StatusPtr (*GetValueType)(const Value* value, int* out);                                        // 67
  void* unused_68;                         // memory info by name                                  68
  StatusPtr (*CreateCpuMemoryInfo)(int allocator_kind, int memory_kind, MemoryInfo** out);        // 69
  void* unused_70_75[6];                   // memory info queries, allocator alloc                 70-75
  StatusPtr (*AllocatorFree)(Allocator* allocator, void* pointer);                                // 76
  void* unused_77;                         // allocator info                                       77
  StatusPtr (*GetAllocatorWithDefaultOptions)(Allocator** out);                                   // 78
  void* unused_79_91[13];                  // dimension overrides, maps, sequences, kernels        79-91
  void (*ReleaseEnv)(Env* env);                                                                   // 92
  void (*ReleaseStatus)(Status* status);                                                          // 93
  void (*ReleaseMemoryInfo)(MemoryInfo* info);                                                    // 94
  void (*ReleaseSession)(Session* session);                                                       // 95
  void (*ReleaseValue)(Value* value);                                                             // 96
  void* unused_97_98[2];                   // release run options, type info                       97-98
  void (*ReleaseTensorTypeAndShapeInfo)(TensorTypeAndShapeInfo* info);                           // 99
  void (*ReleaseSessionOptions)(SessionOptions* options);                                         // 100
  void* unused_101_129[29];                // custom domains ... string tensor elements            101-129
  StatusPtr (*AddSessionConfigEntry)(SessionOptions* options, const char* key, const char* value); // 130
};

// The library's one exported entry point.
struct ApiBase {
  const Api* (*GetApi)(std::uint32_t version);
  const char* (*GetVersionString)();
};
using GetApiBaseFunction = const ApiBase* (*)();
inline constexpr const char* GET_API_BASE_SYMBOL = "OrtGetApiBase";

#define WENDLOFT_ORT_SLOT(entry, index) \
  static_assert(offsetof(Api, entry) == (index) * sizeof(void*), #entry " must be entry " #index)
WENDLOFT_ORT_SLOT(CreateStatus, 0);
WENDLOFT_ORT_SLOT(GetErrorCode, 1);
WENDLOFT_ORT_SLOT(GetErrorMessage, 2);
WENDLOFT_ORT_SLOT(CreateEnv, 3);
WENDLOFT_ORT_SLOT(DisableTelemetryEvents, 6);
WENDLOFT_ORT_SLOT(CreateSession, 7);
WENDLOFT_ORT_SLOT(Run, 9);
WENDLOFT_ORT_SLOT(CreateSessionOptions, 10);
WENDLOFT_ORT_SLOT(DisableMemPattern, 17);
WENDLOFT_ORT_SLOT(SetIntraOpNumThreads, 24);
WENDLOFT_ORT_SLOT(SetInterOpNumThreads, 25);
WENDLOFT_ORT_SLOT(SessionGetInputCount, 30);
WENDLOFT_ORT_SLOT(SessionGetOutputCount, 31);
WENDLOFT_ORT_SLOT(SessionGetInputName, 36);
WENDLOFT_ORT_SLOT(SessionGetOutputName, 37);
WENDLOFT_ORT_SLOT(CreateTensorWithDataAsOrtValue, 49);
WENDLOFT_ORT_SLOT(IsTensor, 50);
WENDLOFT_ORT_SLOT(GetTensorMutableData, 51);
WENDLOFT_ORT_SLOT(GetTensorElementType, 60);
WENDLOFT_ORT_SLOT(GetTensorShapeElementCount, 64);
WENDLOFT_ORT_SLOT(GetTensorTypeAndShape, 65);
WENDLOFT_ORT_SLOT(GetValueType, 67);
WENDLOFT_ORT_SLOT(CreateCpuMemoryInfo, 69);
WENDLOFT_ORT_SLOT(AllocatorFree, 76);
WENDLOFT_ORT_SLOT(GetAllocatorWithDefaultOptions, 78);
WENDLOFT_ORT_SLOT(ReleaseEnv, 92);
WENDLOFT_ORT_SLOT(ReleaseStatus, 93);
WENDLOFT_ORT_SLOT(ReleaseMemoryInfo, 94);
WENDLOFT_ORT_SLOT(ReleaseSession, 95);
WENDLOFT_ORT_SLOT(ReleaseValue, 96);
WENDLOFT_ORT_SLOT(ReleaseTensorTypeAndShapeInfo, 99);
WENDLOFT_ORT_SLOT(ReleaseSessionOptions, 100);
WENDLOFT_ORT_SLOT(AddSessionConfigEntry, 130);
#undef WENDLOFT_ORT_SLOT

}  // namespace wendloft::ort
