// The maker's name, addresses and numbers. They are invented, under names
// reserved for examples (.example domains, 555 numbers), so that the program
// never sends a person to a real site or a real telephone.
#pragma once

inline constexpr const char* kDfxMakerName = "Tarvel Software";
inline constexpr const char* kDfxProductName = "Tarvel Quillmark 1.0";
inline constexpr const char* kDfxCompanyPage = "https://www.tarvel.example/company/";
inline constexpr const char* kDfxWebSite = "https://www.tarvel.example/";
inline constexpr const char* kDfxTroubleshootingPage =
    "https://www.tarvel.example/quillmark/troubleshooting/";
inline constexpr const char* kDfxSupportEmail = "support@tarvel.example";
inline constexpr const char* kDfxGeneralEmail = "info@tarvel.example";
inline constexpr const char* kDfxSupportPhone = "+1 (206) 555-0142";
inline constexpr const char* kDfxQuestionsPhone = "+1 (206) 555-0143";
inline constexpr const char* kDfxFaxNumber = "+1 (206) 555-0199";
