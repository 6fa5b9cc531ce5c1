#ifndef TARN_CRANEATTRIBUTEMANAGER_H
#define TARN_CRANEATTRIBUTEMANAGER_H

#include "cranegenericattribute.h"
#include "persistentjsonmanager.h"

#include <string>

// The own crane's generic attribute, decoded from the settings keeper's work-set report
// ("Local/Config/Workset"):
//
//   { "version": "0.1.0", "timestamp": ..., "upload": "Workset",
//     "workset": [ { "object": "general", "armlen", "craneheight", "fristsection",
//                    "sectionhigh", "sectionnum", "rate", "armwidth", "safelen",
//                    "heightzero", ... }, ... ] }
//
// A text is taken when "workset" is an array holding an element whose "object" text contains
// "general"; the first such element gives the attribute:
//   jib length      "armlen" (NaN when missing)
//   crane height    "craneheight", else "fristsection" + "sectionhigh" x "sectionnum" when all
//                   three are numbers, else NaN
//   hoist rate      "rate" as a whole number (0 when missing or negative)
//   jib width       "armwidth" (0 when missing)
//   safe distance   "safelen" (CraneGenericAttribute::defaultSafeDistance when missing)
//   height zero     "heightzero" text ("top" when missing)
// generateToJson writes one "general" element with "armlen", "craneheight", "rate",
// "armwidth", "safelen" and "heightzero", which it takes back unchanged.
class CraneAttributeManager final : public PersistentJsonManager
{
public:
    explicit CraneAttributeManager(const std::string &json = std::string());

    // A copy of the attribute, read under the manager's mutex.
    CraneGenericAttribute attribute() const;
    void setAttribute(const CraneGenericAttribute &attribute);

protected:
    bool decodeJson(const QJsonObject &root, std::string &reason) override;
    bool encodeJson(QJsonObject &root) const override;
    const char *managerName() const override { return "CraneAttributeManager"; }

private:
    CraneGenericAttribute _attribute;
};

#endif // TARN_CRANEATTRIBUTEMANAGER_H
