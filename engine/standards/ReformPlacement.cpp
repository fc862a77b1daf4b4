/*
 * Chooses the reform-table lookup that fits a staff category and passes the post, the years in
 * post and the service years straight to it, returning that lookup's text.
 */
#include "ReformPlacement.h"

#include "ReformTables.h"
#include "Vocabulary.h"

namespace kav {

QString LookupReformPlacement(const QString& category, QString& post, int yearsInPost, int serviceYears) {
    // Each of the seven known categories reads its own table; Unknown reads none and falls through
    // to the empty text.
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
        return LookupCivilServantPlacement(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::OrganSkilledWorker:
        return LookupGovSkilledWorkerStep(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::OrganGeneralWorker:
        return LookupGovGeneralWorkerStep(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::InstitutionManagement:
        return LookupInstManagementScale(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::InstitutionSkilledWorker:
        return LookupInstSkilledWorkerScale(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::InstitutionProfessional:
        return LookupInstProfessionalScale(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return LookupInstGeneralWorkerScale(post, yearsInPost, serviceYears);
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

} // namespace kav
