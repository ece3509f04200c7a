#pragma once

// Interfaces that the library declares for hosts and never implements or calls itself.
// Their exported special members are defined in HostInterfaces.cpp.

#include <string>

#include "Core/Interfaces/DataStreams.h"
#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/RefCountable.h"

namespace Zelvan {

/// An object that can write itself to an output stream.
class ZELVAN_API ISerializable {
 public:
  virtual ~ISerializable();
  /// Writes the object's state to `output`.
  virtual void Serialize(Core::IDataOutput& output) const = 0;

  ISerializable();
  ISerializable(const ISerializable&);
  ISerializable& operator=(const ISerializable&);
};

namespace Core {

/// A counted handle on an action that runs on after the call that started it.
class ZELVAN_API IAsyncActionHandle : public virtual IRefCountable {
 protected:
  ~IAsyncActionHandle() override;

 public:
  /// Asks the action to stop as soon as it can.
  virtual void Cancel() = 0;
  /// Whether the action has ended, however it ended.
  virtual bool IsFinished() const = 0;

  IAsyncActionHandle();
  IAsyncActionHandle(const IAsyncActionHandle&);
  IAsyncActionHandle& operator=(const IAsyncActionHandle&);
};

/// Gives user-facing texts in the host's chosen language.
class ZELVAN_API ILocalizationManager {
 public:
  virtual ~ILocalizationManager();
  /// Chooses the language by its code (such as "en" or "de").
  virtual void SetLanguage(const std::string& languageCode) = 0;
  /// The UTF-8 text of `key` in the chosen language.
  virtual std::string Translate(const std::string& key) const = 0;

  ILocalizationManager();
  ILocalizationManager(const ILocalizationManager&);
  ILocalizationManager& operator=(const ILocalizationManager&);
};

}  // namespace Core
}  // namespace Zelvan
