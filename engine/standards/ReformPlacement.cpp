#include "ReformPlacement.h"

#include "ReformTables.h"

namespace kav {

QString LookupReformPlacement(const QString& category, QString& post, int yearsInPost, int serviceYears) {
    if (category == u"公务员") return LookupCivilServantPlacement(post, yearsInPost, serviceYears);
    if (category == u"机关技工") return LookupGovSkilledWorkerStep(post, yearsInPost, serviceYears);
    if (category == u"机关普工") return LookupGovGeneralWorkerStep(post, yearsInPost, serviceYears);
    if (category == u"事业管理") return LookupInstManagementScale(post, yearsInPost, serviceYears);
    if (category == u"事业技工") return LookupInstSkilledWorkerScale(post, yearsInPost, serviceYears);
    if (category == u"事业专技") return LookupInstProfessionalScale(post, yearsInPost, serviceYears);
    if (category == u"事业普工") return LookupInstGeneralWorkerScale(post, yearsInPost, serviceYears);
    return QString();
}

} // namespace kav
