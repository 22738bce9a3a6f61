// placeholder until the settings units arrive
